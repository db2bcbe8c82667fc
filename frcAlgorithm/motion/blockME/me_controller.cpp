/*
 * Runs the block search over the active pyramid levels, from the coarsest to the finest, and
 * copies the finest level's vectors out. Each frame the levels are first linked to their
 * neighbours and given grids. Then each is searched forward and backward, and leaves its vectors
 * and distribution as candidates for the next finer one. The levels also keep their results as
 * history for the next frame pair.
 */
#include "frcAlgorithm/motion/blockME/me_controller.h"

#include "frcAlgorithm/imglib/matrix_ops.h"

bool CMEController::Realloc(int levels, const MotionLimits& limits)
{
    if (!pyramid.ready || !pyramid.Realloc(levels)) return false;
    for (int level = 0; level < levels; ++level) {
        if (!pyramid.levels[level].Realloc(GetLevelReallocParams(limits, level))) return false;
    }
    return true;
}

void CMEController::ForgetMotionHistory()
{
    for (CPyramidLevelData& level : pyramid.levels) level.ForgetMotionHistory();
}

bool CMEController::SetupLevels(const Point<int>& frameSize, const Point<int>& blockSize, const Point<int>& cellSize,
                                int mode)
{
    if (!pyramid.SetLevels(levelMask.value)) return false;
    const BlocksCalc base = MakeBlocksCalc(blockSize, blockBorder.value, frameSize, mode, cellSize, point(0));
    for (int i = 0; i < pyramid.activeCount; ++i) {
        CPyramidLevelData& level = *pyramid.GetLevel(i);
        level.finer = i > 0 ? pyramid.GetLevel(i - 1) : nullptr;
        level.coarser = i + 1 < pyramid.activeCount ? pyramid.GetLevel(i + 1) : nullptr;
        // `i` counts active levels from the finest, while the scale follows the level's own
        // number: with levels 0, 2 and 4, i = 1 is level 2.
        const BlocksCalc grid = MakeLevelBlocksCalc(base, level.levelNumber);
        if (!IsSearchable(grid) || !level.Resize(grid, level.levelNumber)) return false;
    }
    return true;
}

bool CMEController::Process(const Pyramid<uint8_t>& A, const Pyramid<uint8_t>& B, const MotionPair& fwdOut,
                            const MotionPair& bckOut, const MeWorkBuffers& buffers, bool smallRange, int padFlag)
{
    // Cleared before anything can fail, since an early return leaves these null vectors as the
    // answer.
    for (const Motion* out : {&fwdOut.first, &fwdOut.second, &bckOut.first, &bckOut.second}) {
        MatrixSet(out->vectors, nullVector);
        MatrixSet(out->qualities, uint16_t{0});
    }
    if (!SetupLevels(B[0].Size(), fwdOut.first.blockSize, fwdOut.cellSize, BlocksCalc::ANCHOR_AT_ORIGIN)) return false;

    params.randomWeight = randomWeight.value;
    params.temporalWeight = temporalWeight.value;
    params.spatialWeight = spatialWeight.value;
    params.coarseWeight = coarseWeight.value;
    params.zeroWeight = zeroWeight.value;
    for (int i = pyramid.activeCount - 1; i >= 0; --i) {
        CPyramidLevelData& level = *pyramid.GetLevel(i);
        level.SetImages(A[level.levelNumber], B[level.levelNumber]);
        // With three active levels the coarsest comes first and takes entries 4 and 5, the finest
        // 0 and 1.
        ProcessLevel(level, buffers.ForPass(2 * i), buffers.ForPass(2 * i + 1), smallRange, padFlag);
    }
    const CPyramidLevelData& finest = *pyramid.GetLevel(0);
    return finest.currentFwd.View().CopyTo(fwdOut) && finest.currentBck.View().CopyTo(bckOut);
}

void CMEController::ProcessLevel(CPyramidLevelData& level, const MeSearchBuffers& forward,
                                 const MeSearchBuffers& backward, bool smallRange, int padFlag)
{
    level.random.Restart(RandomStepRadius(level));
    level.matchFwd.SetImages(level.imageFirst, level.imageSecond);
    level.matchBck.SetImages(level.imageSecond, level.imageFirst);
    (padFlag ? MeSearchFwd5x5 : MeSearchFwd3x3)(params, level, forward, smallRange);
    (padFlag ? MeSearchBck5x5 : MeSearchBck3x3)(params, level, backward, smallRange);
    ++params.levelCounter;
    // Only after both passes, which still read the previous pair's vectors from the history.
    level.KeepMotionHistory();
    // The next finer level reads this distribution while it searches.
    level.distribution.Analyse(level.geometry.count.x, level.geometry.count.y);
}
