#pragma once

#include <algorithm>

#include "frcAlgorithm/common/memory/array_memory.h"

// A history of fixed capacity. The head is the slot being filled; in a full ring it is also the oldest element.
template <class T>
class RingBuffer {
public:
    bool Realloc(int capacity)
    {
        Clear();
        return items.Realloc(capacity);
    }

    // Null until the ring is allocated.
    T* Head() const { return items.IsAllocated() ? &items[head] : nullptr; }

    // Makes the head the newest element.
    void Push()
    {
        if (!items.IsAllocated()) return;
        head = (head + 1) % items.size();
        stored = std::min(stored + 1, items.size());
    }

    // The i-th newest element, or null.
    T* Get(int i) const
    {
        return i >= 0 && i < stored ? &items[(head - 1 - i + items.size()) % items.size()] : nullptr;
    }

    int size() const { return stored; }

    // The elements keep their storage and contents.
    void Clear() { head = stored = 0; }

private:
    ArrayMemory<T> items;
    int head = 0;
    int stored = 0;
};
