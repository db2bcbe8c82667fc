#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>

#include "frcAlgorithm/common/memory/allocator.h"
#include "frcAlgorithm/common/non_copyable.h"
#include "frcAlgorithm/common/point.h"

// The row alignment of every matrix in the library, in bytes.
constexpr int ROW_ALIGNMENT = 16;

// A view of rows that lie `pitch` elements apart. It owns nothing.
template <class T>
struct Matrix {
    T* data = nullptr;
    int pitch = 0;
    int width = 0;
    int height = 0;

    Point<int> Size() const { return {width, height}; }
    T* Row(int y) const { return data + static_cast<ptrdiff_t>(y) * pitch; }
    T& At(int x, int y) const { return Row(y)[x]; }
    T& At(Point<int> position) const { return At(position.x, position.y); }
    Matrix<const T> ReadOnly() const { return {data, pitch, width, height}; }

    // Gives `out` the part of the rectangle that lies inside this view; true if that is all of it.
    bool Subs(int x, int y, int w, int h, Matrix& out) const
    {
        const int left = std::clamp(x, 0, width);
        const int top = std::clamp(y, 0, height);
        out = {Row(top) + left, pitch, std::clamp(w, 0, width - left), std::clamp(h, 0, height - top)};
        return left == x && top == y && out.width == w && out.height == h;
    }

    bool Subs(Point<int> position, Point<int> size, Matrix& out) const
    {
        return Subs(position.x, position.y, size.x, size.y, out);
    }
};

// A view of rows that are stored back to back.
template <class T>
Matrix<T> TightView(T* data, Point<int> size)
{
    return {data, size.x, size.x, size.y};
}

// A view of the interior of storage that has a border on every side; negative positions reach the border.
template <class T>
Matrix<T> InteriorView(T* storage, Point<int> size, Point<int> border)
{
    const int pitch = Bordered(size, border).x;
    return {storage + border.y * pitch + border.x, pitch, size.x, size.y};
}

template <class T>
Matrix<T> InteriorView(T* storage, Point<int> size, int border)
{
    return InteriorView(storage, size, point(border));
}

// A matrix that owns its storage: allocated once at the largest size, then only viewed at smaller ones.
template <class T>
class MatrixMemory : public Matrix<T>, NonCopyable {
public:
    MatrixMemory() = default;
    MatrixMemory(int width, int height, int alignBytes) { Realloc(width, height, alignBytes); }
    MatrixMemory(const Point<int>& size, int alignBytes) { Realloc(size, alignBytes); }
    ~MatrixMemory() { Dealloc(); }

    // `alignBytes` is 1, or the element size times a power of two. The old block is released even on failure;
    // the new one is not zeroed. An empty matrix cannot be allocated.
    bool Realloc(int width, int height, int alignBytes)
    {
        Dealloc();
        constexpr int ELEMENT_SIZE = sizeof(T);
        if (alignBytes < 1 || (alignBytes != 1 && alignBytes % ELEMENT_SIZE != 0)) return false;
        const int mask = alignBytes == 1 ? 0 : alignBytes / ELEMENT_SIZE - 1;
        if ((mask & (mask + 1)) != 0 || width < 0 || height < 0 || width > INT_MAX - mask) return false;
        const size_t elements = static_cast<size_t>((width + mask) & ~mask) * height;
        if (elements > INT_MAX / sizeof(T)) return false;

        memory = MallocImpl(elements * sizeof(T), "Realloc");
        if (!memory) return false;
        maxSize = {width, height};
        alignMask = mask;
        return Resize(maxSize);
    }

    bool Realloc(const Point<int>& size, int alignBytes) { return Realloc(size.x, size.y, alignBytes); }

    void Dealloc()
    {
        if (memory) FreeImpl(memory, "Dealloc");
        Clear();
        memory = nullptr;
        maxSize = {};
        alignMask = 0;
    }

    // Moves no data: the block is simply read with the new pitch. Nothing changes if the size does not fit.
    bool Resize(int width, int height)
    {
        if (!FitsIn({width, height}, maxSize)) return false;
        static_cast<Matrix<T>&>(*this) = {static_cast<T*>(memory), (width + alignMask) & ~alignMask, width, height};
        return true;
    }

    bool Resize(const Point<int>& size) { return Resize(size.x, size.y); }

    // Empties the view and keeps the block.
    void Clear() { static_cast<Matrix<T>&>(*this) = {}; }

    Matrix<T> View() const { return *this; }
    bool IsAllocated() const { return memory != nullptr; }
    int MaxWidth() const { return maxSize.x; }
    int MaxHeight() const { return maxSize.y; }
    Point<int> MaxSize() const { return maxSize; }

private:
    void* memory = nullptr;
    Point<int> maxSize{};
    int alignMask = 0;
};
