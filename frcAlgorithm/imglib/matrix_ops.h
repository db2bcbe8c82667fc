#pragma once

#include <algorithm>

#include "frcAlgorithm/common/memory/matrix.h"

// False, with nothing copied, if the sizes differ. The pitches may.
template <class Source, class T>
bool MatrixCopy(const Matrix<Source>& src, const Matrix<T>& dst)
{
    if (src.Size() != dst.Size()) return false;
    for (int y = 0; y < src.height; ++y) std::copy_n(src.Row(y), src.width, dst.Row(y));
    return true;
}

template <class T>
bool MatrixSet(const Matrix<T>& matrix, const T& value)
{
    for (int y = 0; y < matrix.height; ++y) std::fill_n(matrix.Row(y), matrix.width, value);
    return true;
}
