/*
 * Turns two opposed vector fields into offsets toward the two input frames, then hands both
 * results to the GPU.
 */
#include "frcAlgorithm/engineering/fuzzy_vectors.h"

#include "frcAlgorithm/common/cost_timer.h"
#include "frcAlgorithm/engineering/grid_sampling.h"

int FuzzyMotionVector(const FuzzyVectorParams& p)
{
    const Point<int> cells{p.width, p.height};
    const Matrix<MotionVector> toPrev = InteriorView(p.fuzzyVecPrev, cells, 1);
    const Matrix<MotionVector> toNext = InteriorView(p.fuzzyVecNext, cells, 1);
    // `index` counts cells without a border, as the inputs are stored; the outputs are addressed
    // through views that skip theirs.
    ForEachQuad(cells, [=](Point<int> cell, int index) {
        const VectorQuad share = PerComponent(LoadMapQuad(p.fuzzyFactor + index));
        // At an alpha of 64, a blended vector of (8, 0) splits into (-2, 0) and (6, 0).
        const VectorEnds ends(Lerp(LoadQuad(p.fwdVectors + index), -LoadQuad(p.bckVectors + index), share), p.alpha);
        simd::Store(&toPrev.At(cell), ends.source);
        simd::Store(&toNext.At(cell), ends.destination);
    });
    // The border repeats the outermost cells, so these must be final first.
    return FillBorder<Border::REPLICATE>(toPrev, 1) + FillBorder<Border::REPLICATE>(toNext, 1);
}

int CFuzzyMotionVector::Process()
{
    {
        const CostTimer timer("fuzzyMotionVector_");
        FRC_CHECK(FuzzyMotionVector(mParams) == 0);
    }
    SyncCache(mParams.fuzzyVecPrev, CACHE_SYNC_AFTER_CPU_WRITE);
    SyncCache(mParams.fuzzyVecNext, CACHE_SYNC_AFTER_CPU_WRITE);
    return CAlgoBaseImpl::Process();
}
