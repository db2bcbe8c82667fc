/*
 * Scores each motion vector by its distance to the closest other vector in the 7x7 window around
 * it. The field must first be copied into a mirrored border, because the search reads up to three
 * cells beyond the grid without testing for the edge. The scoring takes a row range, so a field
 * can be done in parts.
 */
#include "frcAlgorithm/engineering/vector_error.h"

#include "frcAlgorithm/common/cost_timer.h"
#include "frcAlgorithm/imglib/borders.h"

using namespace simd;

namespace {

// The cell's own row comes first: it usually holds an equal vector, and then the search is over.
I32x4 DistanceToNearest(const MotionVector* cell, ptrdiff_t pitch)
{
    const VectorQuad centre = LoadQuad(cell);
    auto nearest = Splat<I32x4>(INT32_MAX);
    for (const int dy : {0, -1, 1, -2, 2, -3, 3}) {
        for (int dx = -VECTOR_ERROR_RADIUS; dx <= VECTOR_ERROR_RADIUS; ++dx) {
            // The centre is skipped, since its distance to itself would make every score zero.
            if (dx != 0 || dy != 0) nearest = Min(nearest, ScaledLength(LoadQuad(cell + dy * pitch + dx) - centre));
        }
        // No distance is below zero, so further rows cannot change a group whose four minima are
        // all zero. One cell still above zero keeps all four searching.
        if (!Any(nearest)) break;
    }
    return RoundLength(nearest);
}

}  // namespace

int EdgeMirrorVector(const MotionVector* src, MotionVector* dst, int border, Point<int> cells)
{
    return CopyWithBorder<Border::MIRROR>(TightView(src, cells), dst, point(border));
}

void ComputeVectorErrorPartial(const MotionVector* mirrored, uint16_t* out, Point<int> cells, int firstRow, int lastRow)
{
    const Matrix<const MotionVector> field = InteriorView(mirrored, cells, VECTOR_ERROR_RADIUS);
    for (int y = firstRow; y < lastRow; ++y) {
        ForEachGroup<QUAD>(cells.x, [&](int x) {
            StoreMapQuad(out + y * cells.x + x, DistanceToNearest(&field.At(x, y), field.pitch));
        });
    }
}

int CEdgeMirrorVEector::Process()
{
    const EdgeMirrorVectorParams& p = mParams;
    // The scoring finds its first cell and pitch from VECTOR_ERROR_RADIUS, so `mirrorWidth` has to
    // equal that constant.
    FRC_CHECK(EdgeMirrorVector(p.medianField, p.mirroredField, p.mirrorWidth, {p.gridWidth, p.gridHeight}) == 0);
    return CAlgoBaseImpl::Process();
}

int CComputeVectorErrorMulti::Process()
{
    {
        const CostTimer timer("computeVectorErrorPartial_");
        const VectorErrorParams& p = mParams;
        ComputeVectorErrorPartial(p.mirroredField, p.errorMap, *p.gridSize, p.firstRow, p.lastRow);
    }
    return CAlgoBaseImpl::Process();
}
