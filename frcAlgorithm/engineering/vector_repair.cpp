/*
 * Corrects the motion of occluded cells in two steps. Both occlusion maps are smoothed, then each
 * vector is blended with the negated reference by a weight taken from the smoothed maps. The
 * smoothing has to come first, as the repair reads both of its outputs.
 */
#include "frcAlgorithm/engineering/vector_repair.h"

#include "frcAlgorithm/common/cost_timer.h"
#include "frcAlgorithm/imglib/blend.h"
#include "frcAlgorithm/imglib/smoothing.h"

using namespace simd;

namespace {

// The lead over the reference's occlusion that earns a full pull is an eighth of the cell's own, but at least this.
constexpr int LEAST_FULL_LEAD = 16;

// A weight that rises from none at 0 to full at `span`.
I32x4 Ramp(I32x4 value, I32x4 span)
{
    // `span` is a divisor and must be positive. Clamping first keeps the weight within 0 to 256,
    // and the added half rounds it: a value of 4 over a span of 16 gives 64.
    return Truncate(ToFloat(Min(Max(value, I32x4{}), span) * FULL_WEIGHT) / ToFloat(span) + 0.5f);
}

}  // namespace

void SmoothingFilterPlane(Point<int> cells, const int16_t* src, int16_t* dst, int32_t* tmp)
{
    SmoothBinomial(src, dst, tmp, cells);
}

void SmoothingFilter(const int16_t* a, const int16_t* b, int16_t* outA, int16_t* outB, Point<int> cells, int32_t* tmp)
{
    // The planes are filtered one after the other, so a single `tmp` serves both.
    SmoothingFilterPlane(cells, a, outA, tmp);
    SmoothingFilterPlane(cells, b, outB, tmp);
}

void RepairSimpleMotion(const int16_t* smoothCurr, const int16_t* smoothRef, int threshold, const MotionVector* curr,
                        const MotionVector* ref, const Matrix<MotionVector>& out)
{
    ForEachQuad(out.Size(), [=](Point<int> cell, int index) {
        const I32x4 own = LoadMapQuad(smoothCurr + index);
        // An occlusion of 400 has a span of 50, so a reference of 375, a lead of 25, gives 128.
        const I32x4 byLead = Ramp(own - LoadMapQuad(smoothRef + index), Max(own >> 3, Splat<I32x4>(LEAST_FULL_LEAD)));
        // Nothing up to `threshold`, full at twice that: with 100, an occlusion of 150 gives 128.
        const I32x4 byLevel = Ramp(own - threshold, Splat<I32x4>(threshold));
        // The smaller weight decides, so a cell that fails either test keeps its own vector.
        Store(&out.At(cell), Lerp(LoadQuad(curr + index), -LoadQuad(ref + index), PerComponent(Min(byLead, byLevel))));
    });
}

int CSmoothingFilter::Process()
{
    {
        const CostTimer timer("SMOOTHINGFILTER_");
        const SmoothingParams& p = mParams;
        SmoothingFilter(p.currOcclusion->data, p.refOcclusion->data, p.smoothCurr, p.smoothRef, p.currOcclusion->Size(),
                        p.scratch);
    }
    return CAlgoBaseImpl::Process();
}

int CRepairSimpleMotion::Process()
{
    {
        const CostTimer timer("REPAIRSIMPLEMOTION_");
        const RepairParams& p = mParams;
        const Matrix<MotionVector> out = InteriorView(p.repaired, p.currCells->Size(), GuideBorder(p.padFlag));
        RepairSimpleMotion(p.smoothCurr, p.smoothRef, p.threshold, p.currCells->data, p.refCells->data, out);
        // The border is copied from the interior, so every cell has to be repaired before this.
        if (const int error = FillBorder<Border::MIRROR>(out, GuideBorder(p.padFlag))) {
            return FRC_FAIL(FRC_ERR_GENERAL, "memcpy_s failed, err = %d\n", error);
        }
    }
    return CAlgoBaseImpl::Process();
}
