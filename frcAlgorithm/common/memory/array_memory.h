/*
 * Provides arrays whose block is allocated once by Realloc, after which Resize only moves the
 * active count within the capacity. The byte version gets and frees the block; the object version
 * builds on it privately and adds the construction and destruction of the elements. A failed
 * Realloc leaves the array empty with capacity 0, so its result has to be tested before any
 * element is used.
 */
#pragma once

#include <climits>
#include <new>

#include "frcAlgorithm/common/memory/allocator.h"
#include "frcAlgorithm/common/non_copyable.h"

template <class E = void>
class ArrayMemory;

// An owning array of bytes, of which the first size() are active.
template <>
class ArrayMemory<void> : NonCopyable {
public:
    ArrayMemory() = default;
    explicit ArrayMemory(int n) { Realloc(n); }
    ~ArrayMemory() { DeallocImpl(); }

    bool Realloc(int n) { return ReallocImpl(n, INT_MAX, n); }
    void Dealloc() { DeallocImpl(); }

    // The old block is released even on failure. An empty array cannot be allocated.
    bool ReallocImpl(int count, int maxCount, size_t bytes)
    {
        DeallocImpl();
        // `bytes` was computed before this test and has wrapped to a huge value if the count is
        // negative, so it must not be used earlier.
        if (count < 0 || count > maxCount) return false;
        memory = MallocImpl(bytes, "ReallocImpl");
        if (memory) activeCount = capacity = count;
        return IsAllocated();
    }

    void DeallocImpl()
    {
        if (memory) FreeImpl(memory, "DeallocImpl");
        memory = nullptr;
        activeCount = capacity = 0;
    }

    bool Resize(int n)
    {
        if (n < 0 || n > capacity) return false;
        activeCount = n;
        return true;
    }

    void* data() const { return memory; }
    int size() const { return activeCount; }
    int Capacity() const { return capacity; }
    bool IsAllocated() const { return memory != nullptr; }

private:
    void* memory = nullptr;
    int activeCount = 0;
    int capacity = 0;
};

// The same for objects. All allocated elements live, active or not, from Realloc to Dealloc.
template <class E>
class ArrayMemory : ArrayMemory<void> {
    using Bytes = ArrayMemory<void>;

public:
    ~ArrayMemory() { Dealloc(); }

    bool Realloc(int n)
    {
        // The old elements must be destroyed here, because ReallocImpl frees their block without
        // running destructors.
        Dealloc();
        if (!ReallocImpl(n, INT_MAX / sizeof(E), n * sizeof(E))) return false;
        for (E& element : *this) new (&element) E();
        return true;
    }

    void Dealloc()
    {
        // Goes by capacity, not size: after Resize(2) on an array of 5, elements 4 down to 0 are
        // still destroyed.
        for (int i = Capacity() - 1; i >= 0; --i) data()[i].~E();
        DeallocImpl();
    }

    E* data() const { return static_cast<E*>(Bytes::data()); }
    E& operator[](int i) const { return data()[i]; }
    E* begin() const { return data(); }
    E* end() const { return data() + size(); }

    using Bytes::Capacity;
    using Bytes::IsAllocated;
    using Bytes::Resize;
    using Bytes::size;
};
