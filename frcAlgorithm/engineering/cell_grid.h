// The grid that refinement and interpolation work on. Its maps and fields have one entry per cell, rows back to
// back. Routines take several cells at a step, so a grid must be at least 8 cells wide.
#pragma once

#include "frcAlgorithm/common/log.h"
#include "frcAlgorithm/common/memory/matrix.h"
#include "frcAlgorithm/motion/motion_vector.h"

constexpr int CELL_BITS = 3;
constexpr int CELL_SIDE = 1 << CELL_BITS;  // in luma pixels
constexpr int CHROMA_CELL_SIDE = CELL_SIDE / 2;

constexpr int INTERPOLATED_FRAMES = 3;

// The border of the maps that the guided median reads, which is the radius of its window.
constexpr int GuideBorder(int padFlag)
{
    return padFlag ? 2 : 1;
}

// The number of bits that a position within `size` needs.
constexpr int CeilLog2(int size)
{
    int bits = 0;
    while (size > 1 && (size - 1) >> bits != 0) ++bits;
    return bits;
}

constexpr int INVALID_SIZE_BITS = 255;

inline int GetSizeBits(int size)
{
    return size < 1 ? FRC_FAIL(INVALID_SIZE_BITS, "input error !\n") : CeilLog2(size);
}

// Calls body(cell, index) for the first of every four cells of a grid; see simd::ForEachGroup.
template <class Body>
void ForEachQuad(Point<int> size, Body body)
{
    for (int y = 0; y < size.y; ++y) {
        simd::ForEachGroup<QUAD>(size.x, [&](int x) { body(Point<int>{x, y}, y * size.x + x); });
    }
}

// The positions of `first` and the three cells to its right.
inline VectorQuad QuadOfCells(Point<int> first)
{
    return SplatQuad(MotionVector::Of(first.x, first.y)) + VectorQuad{0, 0, 1, 0, 2, 0, 3, 0};
}

// Gives a cell's value to both components of its vector.
inline VectorQuad PerComponent(simd::I32x4 values)
{
    return simd::As<VectorQuad>(values | values << 16);
}
