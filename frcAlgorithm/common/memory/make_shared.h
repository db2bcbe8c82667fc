#pragma once

#include <memory>
#include <new>
#include <utility>

// std::make_shared for a library that throws nothing: null when there is no memory for the object.
template <class T, class... Args>
std::shared_ptr<T> MakeShared(Args&&... args) noexcept
{
    try {
        return std::make_shared<T>(std::forward<Args>(args)...);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
