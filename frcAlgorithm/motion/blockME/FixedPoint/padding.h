// The padded copies that the search reads. Each returns the view of the copy's interior.
#pragma once

#include "frcAlgorithm/imglib/borders.h"
#include "frcAlgorithm/motion/motion_vector.h"

inline Matrix<uint8_t> PadImageReplicate(const Matrix<uint8_t>& src, uint8_t* dst, int bx, int by)
{
    CopyWithBorder<Border::REPLICATE>(src.ReadOnly(), dst, {bx, by});
    return InteriorView(dst, src.Size(), {bx, by});
}

inline Matrix<MotionVector> MirrorPadVectorPlane(const Matrix<MotionVector>& src, MotionVector* dst, int border)
{
    CopyWithBorder<Border::MIRROR>(src.ReadOnly(), dst, point(border));
    return InteriorView(dst, src.Size(), border);
}

// Repeats the last column and the last row once.
inline Matrix<MotionVector> PadVectorPlane(const Matrix<MotionVector>& src, MotionVector* dst)
{
    const Matrix<MotionVector> padded{dst, src.width + 1, src.width, src.height};
    for (int y = 0; y <= src.height; ++y) {
        const MotionVector* row = src.Row(std::min(y, src.height - 1));
        std::copy_n(row, src.width, padded.Row(y));
        padded.At(src.width, y) = row[src.width - 1];
    }
    return padded;
}
