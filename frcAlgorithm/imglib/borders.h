// Borders around planes, maps and vector fields, so that inner loops need not test for the edge.
#pragma once

#include <algorithm>

#include "frcAlgorithm/common/memory/matrix.h"
#include "libc_quell/src/bounded.h"

// What lies beside the row a b c.
enum class Border {
    MIRROR,     // b a | a b c | c b
    REPLICATE,  // a a | a b c | c c
    ZERO,       // 0 0 | a b c | 0 0
};

// Reflects `index` once into 0 to count - 1, and clamps it if it is still outside.
constexpr int MirrorIndex(int index, int count)
{
    const int reflected = index < 0 ? -index - 1 : index >= count ? 2 * count - index - 1 : index;
    return std::clamp(reflected, 0, count - 1);
}

// These give the result of the bounded copy, or the sum of several: 0 for success.

template <class T>
int CopyElements(T* to, const T* from, size_t count)
{
    return memcpy_s(to, count * sizeof(T), from, count * sizeof(T));
}

template <class T>
int CopyRows(const Matrix<const T>& src, T* dst, ptrdiff_t dstPitch)
{
    int result = 0;
    for (int y = 0; y < src.height; ++y) result += CopyElements(dst + y * dstPitch, src.Row(y), src.width);
    return result;
}

template <Border KIND, class T>
void FillRowEnds(T* row, int width, int border)
{
    if constexpr (KIND == Border::MIRROR) {
        for (int k = 0; k < border; ++k) {
            row[-1 - k] = row[k];
            row[width + k] = row[width - 1 - k];
        }
    } else {
        std::fill_n(row - border, border, KIND == Border::ZERO ? T{} : row[0]);
        std::fill_n(row + width, border, KIND == Border::ZERO ? T{} : row[width - 1]);
    }
}

template <Border KIND, class T>
int CopyRowWithEnds(const T* from, T* row, int width, int border)
{
    const int result = CopyElements(row, from, width);
    FillRowEnds<KIND>(row, width, border);
    return result;
}

// The rows above and below an interior whose row ends are filled already.
template <Border KIND, class T>
int FillOuterRows(const Matrix<T>& interior, Point<int> border)
{
    const size_t bytes = Bordered(interior.Size(), border).x * sizeof(T);
    const auto fill = [&](int y, int from) {
        T* const row = interior.Row(y) - border.x;
        if (KIND == Border::ZERO) return memset_s(row, bytes, 0, bytes);
        return memcpy_s(row, bytes, interior.Row(from) - border.x, bytes);
    };
    int result = 0;
    for (int k = 0; k < border.y; ++k) {
        const int inward = KIND == Border::MIRROR ? k : 0;
        result += fill(-1 - k, inward);
        result += fill(interior.height + k, interior.height - 1 - inward);
    }
    return result;
}

// Fills the border around a view made by InteriorView.
template <Border KIND, class T>
int FillBorder(const Matrix<T>& interior, int border)
{
    for (int y = 0; y < interior.height; ++y) FillRowEnds<KIND>(interior.Row(y), interior.width, border);
    return FillOuterRows<KIND>(interior, point(border));
}

// Copies `src` into `storage` with a border on every side, rows back to back.
template <Border KIND, class T>
int CopyWithBorder(const Matrix<const T>& src, T* storage, Point<int> border)
{
    if (Area(src.Size()) == 0) return 0;
    const Matrix<T> interior = InteriorView(storage, src.Size(), border);
    int result = 0;
    for (int y = 0; y < src.height; ++y) {
        result += CopyRowWithEnds<KIND>(src.Row(y), interior.Row(y), src.width, border.x);
    }
    return result + FillOuterRows<KIND>(interior, border);
}
