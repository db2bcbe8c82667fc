// Reads a map or a vector field between its cells, where four vectors lead.
#pragma once

#include "frcAlgorithm/engineering/cell_grid.h"
#include "frcAlgorithm/imglib/blend.h"
#include "frcAlgorithm/imglib/borders.h"

namespace grid_sampling {

using namespace simd;

// One lane for each of four points. A vector fills its lane; a map's value the lower half.
struct Corners {
    I32x4 topLeft, topRight, bottomLeft, bottomRight;
};

template <class T>
inline void GatherPairs(const T* row, I32x4 index, I32x4& left, I32x4& right)
{
    if constexpr (sizeof(T) == sizeof(int32_t)) {
        const auto front = LoadHalves<I32x4>(row + index[0], row + index[1]);
        const auto back = LoadHalves<I32x4>(row + index[2], row + index[3]);
        left = Even(front, back);
        right = Odd(front, back);
    } else {
        const auto pairs = LoadQuarters<I32x4>(row + index[0], row + index[1], row + index[2], row + index[3]);
        left = pairs & 0xFFFF;
        right = pairs >> 16;
    }
}

template <Border OUTSIDE, class T>
Corners GatherNearEdge(const Matrix<const T>& grid, VectorQuad cells)
{
    const auto valueAt = [&](int x, int y) {
        const Point<int> inside{MirrorIndex(x, grid.width), MirrorIndex(y, grid.height)};
        int32_t lane = 0;
        if (OUTSIDE == Border::MIRROR || inside == Point<int>{x, y}) memcpy(&lane, &grid.At(inside), sizeof(T));
        return lane;
    };
    const auto corner = [&](int right, int down) {
        const auto lane = [&](int i) { return valueAt(cells[2 * i] + right, cells[2 * i + 1] + down); };
        return I32x4{lane(0), lane(1), lane(2), lane(3)};
    };
    return {corner(0, 0), corner(1, 0), corner(0, 1), corner(1, 1)};
}

template <Border OUTSIDE, class T>
inline Corners Gather(const Matrix<const T>& grid, VectorQuad cells)
{
    const VectorQuad lastWithNeighbours = SplatQuad(MotionVector::Of(grid.width - 2, grid.height - 2));
    if (Any((cells < 0) | (cells > lastWithNeighbours))) return GatherNearEdge<OUTSIDE>(grid, cells);

    const I32x4 index = DotPairs(cells, SplatQuad(MotionVector::Of(1, grid.pitch)));
    Corners corners;
    GatherPairs(grid.Row(0), index, corners.topLeft, corners.topRight);
    GatherPairs(grid.Row(1), index, corners.bottomLeft, corners.bottomRight);
    return corners;
}

}  // namespace grid_sampling

// Samples `grid` at `offsets` from the origins of `firstCell` and the three cells to its right, rounding across and
// then down. A cell is 2^sizeBits pixels wide. A map's values must lie within 0 to 32767; they come back in the x
// lanes.
template <Border OUTSIDE, class T>
inline VectorQuad SampleBilinear(const Matrix<const T>& grid, Point<int> firstCell, VectorQuad offsets, int sizeBits)
{
    using namespace grid_sampling;
    const int shift = sizeBits + SUBPIXEL_BITS;
    const Corners corners = Gather<OUTSIDE>(grid, QuadOfCells(firstCell) + (offsets >> shift));

    const auto fractions = As<I16x8>(As<U16x8>(offsets) << (16 - shift) >> 1);
    const I16x8 across = RepeatEven(fractions);
    const I16x8 down = RepeatOdd(fractions);
    return LerpFraction(LerpFraction(As<I16x8>(corners.topLeft), As<I16x8>(corners.topRight), across),
                        LerpFraction(As<I16x8>(corners.bottomLeft), As<I16x8>(corners.bottomRight), across), down);
}

// A vector through a cell of the frame at `phase` (in 256ths of the vector), as the offsets to its two ends.
struct VectorEnds {
    VectorEnds(VectorQuad vectors, int phase)
        : source(-Weighted(vectors, simd::Splat<VectorQuad>(phase))),
          destination(Weighted(vectors, simd::Splat<VectorQuad>(FULL_WEIGHT - phase)))
    {}

    VectorQuad source;
    VectorQuad destination;
};
