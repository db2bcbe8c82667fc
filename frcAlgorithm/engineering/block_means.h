// The mean colour of each cell, which guides the vector median.
#pragma once

#include "frcAlgorithm/dag/parameter_node.h"
#include "frcAlgorithm/engineering/cell_grid.h"

// The sums over `firstCell` and the three cells to its right, for cells of 4 or 8 samples a side.
template <int SIDE>
inline simd::I32x4 CellSums(const Matrix<const uint8_t>& plane, Point<int> firstCell)
{
    using namespace simd;
    const auto sumColumnsByFour = [&](int left) {
        I16x8 pairs{};
        for (int y = 0; y < SIDE; ++y) {
            pairs += DotPairs(Load<U8x16>(&plane.At(firstCell * SIDE + Point<int>{left, y})), Splat<U8x16>(1));
        }
        return DotPairs(pairs, Splat<I16x8>(1));
    };
    const I32x4 front = sumColumnsByFour(0);
    if constexpr (SIDE == 4) return front;
    const I32x4 back = sumColumnsByFour(16);
    return Even(front, back) + Odd(front, back);
}

struct AverageParams {
    bool IsValid() const { return AllSet(guideY, guideU, guideV, meanY, meanU, meanV); }

    const uint8_t* guideY;
    const uint8_t* guideU;
    const uint8_t* guideV;
    uint8_t* meanY;  // the three with a mirrored GuideBorder
    uint8_t* meanU;
    uint8_t* meanV;
    int planeWidth;
    int planeHeight;
    int gridWidth;
    int gridHeight;
    int padFlag;
};

// FRC_OK, or FRC_ERR_GENERAL if a border could not be copied.
int ComputeAverageNeon(const AverageParams& p);

class CComputeAverage : public CParameterNode<AverageParams> {
public:
    CComputeAverage() : CParameterNode("CComputeAverage") {}
    int Process() override;
};
