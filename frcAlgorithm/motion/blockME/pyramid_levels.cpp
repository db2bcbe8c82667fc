/*
 * Holds the motion search state of each pyramid level and picks the levels that take part. Realloc
 * obtains storage, then Resize fits all four vector fields to a block grid. After a pair,
 * KeepMotionHistory copies the current fields over the history, and ForgetMotionHistory zeroes the
 * history vectors. The controller lists active levels in `index`, through which GetLevel finds
 * them.
 */
#include "frcAlgorithm/motion/blockME/pyramid_levels.h"

#include "frcAlgorithm/imglib/matrix_ops.h"

bool BlockMatch::SetImages(const Matrix<uint8_t>& first, const Matrix<uint8_t>& second)
{
    imageFirst = first;
    imageSecond = second;
    return first.pitch == second.pitch && first.Size() == second.Size();
}

void CPyramidLevelData::SetImages(const Matrix<uint8_t>& first, const Matrix<uint8_t>& second)
{
    imageFirst = first;
    imageSecond = second;
}

bool CPyramidLevelData::Realloc(const MotionLimits& limits)
{
    for (MotionPairMemory* pair : {&historyFwd, &historyBck, &currentFwd, &currentBck}) {
        if (!pair->Realloc(limits)) return false;
    }
    ForgetMotionHistory();
    return true;
}

bool CPyramidLevelData::Resize(const BlocksCalc& grid, int level)
{
    levelNumber = level;
    geometry = grid;
    levelFrameSize = grid.frameSize;

    // Must be worked out before the loop, which overwrites the sizes compared here. One field can
    // speak for all four, as they are resized together.
    const bool sameGrid = historyFwd.cellSize == grid.cellSize && historyFwd.first.blockSize == grid.blockSize &&
                          historyFwd.first.vectors.Size() == grid.count;
    for (MotionPairMemory* pair : {&historyFwd, &historyBck, &currentFwd, &currentBck}) {
        if (!pair->Resize(grid.frameSize, grid.blockSize, grid.cellSize)) return false;
    }
    // With another pitch the view would take in row padding that nothing has written.
    if (!sameGrid) ForgetMotionHistory();
    return true;
}

void CPyramidLevelData::Dealloc()
{
    for (MotionPairMemory* pair : {&currentFwd, &currentBck, &historyFwd, &historyBck}) pair->Dealloc();
}

void CPyramidLevelData::KeepMotionHistory()
{
    currentFwd.View().CopyTo(historyFwd.View());
    currentBck.View().CopyTo(historyBck.View());
}

void CPyramidLevelData::ForgetMotionHistory()
{
    for (const MotionMemory* half : {&historyFwd.first, &historyFwd.second, &historyBck.first, &historyBck.second}) {
        MatrixSet(half->vector(), nullVector);
    }
    distribution.Reset();
}

bool CPyramidController::Realloc(int count)
{
    // Tested before Dealloc, so too large a count leaves the present levels intact.
    if (count > MAX_LEVELS) return false;
    Dealloc();
    ready = levels.Realloc(count) && index.Realloc(count) && SetLevels(1);
    return ready;
}

void CPyramidController::Dealloc()
{
    ready = false;
    activeCount = 0;
    levels.Dealloc();
    index.Dealloc();
}

bool CPyramidController::SetLevels(uint16_t mask)
{
    levelMask = mask;
    activeCount = 0;
    // No bit may lie at or above the level count. With three levels, mask 5 gives index {0, 2} and
    // activeCount 2, while mask 8 leaves 8 >> 3 = 1 and fails with no level active.
    if (mask >> std::min(levels.size(), index.size()) != 0) return false;
    for (int level = 0; level < levels.size(); ++level) {
        if ((mask >> level & 1) == 0) continue;
        index[activeCount++] = level;
        levels[level].levelNumber = level;
    }
    return true;
}
