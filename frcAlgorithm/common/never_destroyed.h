#pragma once

#include <new>
#include <utility>

#include "frcAlgorithm/common/non_copyable.h"

// A process-wide object that is built in place and never destroyed. A host may still call in from an exit handler
// or a static destructor of its own, in an order that it cannot see, and the workers and the GPU driver may still
// hold on to the object then. Declared as a function-local static, it is built on first use.
template <class T>
class NeverDestroyed : NonCopyable {
public:
    template <class... Args>
    explicit NeverDestroyed(Args&&... args)
    {
        new (mStorage) T(std::forward<Args>(args)...);
    }

    T& operator*() { return *std::launder(reinterpret_cast<T*>(mStorage)); }
    T* operator->() { return &**this; }

private:
    alignas(T) unsigned char mStorage[sizeof(T)];
};
