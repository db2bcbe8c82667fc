/*
 * Averages the samples of each cell in three planes to one byte, four cells at a step, then
 * mirrors each map's border outward; a failure ends Process before it reaches the base class.
 */
#include "frcAlgorithm/engineering/block_means.h"

#include "frcAlgorithm/common/cost_timer.h"
#include "frcAlgorithm/imglib/borders.h"

using namespace simd;

namespace {

template <int SIDE>
int AveragePlane(const Matrix<const uint8_t>& plane, uint8_t* storage, Point<int> cells, int border)
{
    const Matrix<uint8_t> means = InteriorView(storage, cells, border);
    ForEachQuad(cells, [=](Point<int> cell, int /*index*/) {
        // Adding half the sample count before the shift rounds to nearest: with SIDE 8, a sum of
        // 100 gives (100 + 32) >> 6 = 2.
        const I32x4 mean = (CellSums<SIDE>(plane, cell) + SIDE * SIDE / 2) >> CeilLog2(SIDE * SIDE);
        Store(&means.At(cell), As<I32x4>(Narrow(Narrow(mean, mean), I16x8{}))[0]);
    });
    return FillBorder<Border::MIRROR>(means, border);
}

}  // namespace

int ComputeAverageNeon(const AverageParams& p)
{
    const Point<int> size{p.planeWidth, p.planeHeight};
    const Point<int> cells{p.gridWidth, p.gridHeight};
    const int border = GuideBorder(p.padFlag);
    // Chroma halves both the plane and the cell side, so all three maps share one grid. Adding the
    // results runs every plane even after one fails.
    const int result = AveragePlane<CELL_SIDE>(TightView(p.guideY, size), p.meanY, cells, border) +
                       AveragePlane<CHROMA_CELL_SIDE>(TightView(p.guideU, size / 2), p.meanU, cells, border) +
                       AveragePlane<CHROMA_CELL_SIDE>(TightView(p.guideV, size / 2), p.meanV, cells, border);
    return result == 0 ? FRC_OK : FRC_FAIL(FRC_ERR_GENERAL, "memcpy is error!\n");
}

int CComputeAverage::Process()
{
    {
        const CostTimer timer("COMPUTEAVERAGE_");
        if (const int failure = ComputeAverageNeon(mParams)) return failure;
    }
    return CAlgoBaseImpl::Process();
}
