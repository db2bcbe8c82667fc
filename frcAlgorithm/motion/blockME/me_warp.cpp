/*
 * Runs the motion estimator on a frame pair and makes its result usable by later steps. The
 * vectors come back in whole pixels, are scaled and clamped in place, and only then merged, so the
 * merged fields hold scaled vectors too.
 */
#include "frcAlgorithm/motion/blockME/me_warp.h"

#include "frcAlgorithm/common/cost_timer.h"

void ScaleClampMotionPair(const MotionPair& pair, uint8_t small)
{
    const MotionVector limit = VectorLimit(small & 1);
    for (const Matrix<MotionVector>& field : {pair.first.vectors, pair.second.vectors}) {
        for (int y = 0; y < field.height; ++y) {
            for (int x = 0; x < field.width; ++x) {
                // Widened first, as the product may exceed the range of a vector's component
                // before the clamp brings it back.
                field.At(x, y) = ClampToRange(Widened(field.At(x, y)) * SUBPIXELS, limit);
            }
        }
    }
}

void MergeMotionPair(const MotionPair& pair, const Motion& merged)
{
    for (int y = 0; y < pair.first.vectors.height; ++y) {
        for (int x = 0; x < pair.first.vectors.width; ++x) {
            // On a tie the second half wins, which holds no motion: costs of 499 and 500 keep the
            // found vector, 500 and 500 do not.
            const Motion& better =
                pair.first.qualities.At(x, y) < pair.second.qualities.At(x, y) ? pair.first : pair.second;
            merged.vectors.At(x, y) = better.vectors.At(x, y);
            merged.qualities.At(x, y) = better.qualities.At(x, y);
        }
    }
}

bool CMEWarp::Realloc(int levels, const Point<int>& maxFrameSize, const Point<int>& minBlockSize,
                      const Point<int>& maxBlockSize)
{
    return mController.Realloc(levels, {maxFrameSize, minBlockSize, maxBlockSize, point(2)});
}

int CMEWarp::Process()
{
    {
        // The inner scope ends the timer before the base class's step runs.
        const CostTimer timer("_ME_process_");
        const MeWarpParams& p = mParams;
        // Frames that cannot be searched are left with null vectors, which is a usable answer.
        mController.Process(*p.older, *p.newer, p.fwdPair, p.bckPair, p.buffers, *p.indoorFlag != 0, p.padFlag);
        ScaleClampMotionPair(p.fwdPair, *p.indoorFlag);
        ScaleClampMotionPair(p.bckPair, *p.indoorFlag);
        MergeMotionPair(p.fwdPair, p.fwdMerged);
        MergeMotionPair(p.bckPair, p.bckMerged);
    }
    return CAlgoBaseImpl::Process();
}
