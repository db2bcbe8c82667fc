/*
 * Sizes and allocates the block and cell grids that hold motion vectors with their qualities.
 * Realloc reserves storage for the limits, and Resize later sets the grid in use within it. Calls
 * pass down from MotionField to MotionPairMemory to MotionMemory, and each of these reports
 * failure upwards as false. Vectors and qualities share one grid size, which the view constructors
 * check.
 */
#include "frcAlgorithm/motion/motion.h"

#include "frcAlgorithm/common/memory/pyramid.h"
#include "frcAlgorithm/imglib/matrix_ops.h"

Point<int> GetMotionSize(const Point<int>& frameSize, const Point<int>& blockSize)
{
    if (frameSize.x < 0 || frameSize.y < 0 || blockSize.x < 1 || blockSize.y < 1) return {};
    // Rounds up so that a partial block at the right or bottom edge still counts: 1920x1080 in
    // 16x16 blocks gives 120x68.
    return ScaleSize(frameSize, blockSize, FRC_ROUND_UP);
}

Point<int> GetFineSize(const Point<int>& frameSize, const Point<int>& blockSize, const Point<int>& cellSize)
{
    if (cellSize.x < 1 || cellSize.y < 1 || blockSize.x % cellSize.x != 0 || blockSize.y % cellSize.y != 0) return {};
    // Rounds to whole blocks before splitting them into cells. For 1920x1080 with 16x16 blocks and
    // 8x8 cells this gives 240x136, though 135 rows of cells would cover the frame.
    const Point<int> blocks = GetMotionSize(frameSize, blockSize);
    return {blocks.x * (blockSize.x / cellSize.x), blocks.y * (blockSize.y / cellSize.y)};
}

Motion::Motion(const Matrix<MotionVector>& ofVectors, const Matrix<uint16_t>& ofQualities, const Point<int>& ofBlock)
{
    if (ofVectors.Size() != ofQualities.Size()) return;
    vectors = ofVectors;
    qualities = ofQualities;
    blockSize = ofBlock;
}

bool MotionMemory::Realloc(const Point<int>& maxFrameSize, const Point<int>& block)
{
    const Point<int> size = GetMotionSize(maxFrameSize, block);
    blockSize = block;
    if (vectors.Realloc(size, ROW_ALIGNMENT) && qualities.Realloc(size, ROW_ALIGNMENT)) return true;
    // The vectors may have been allocated before the qualities failed, so both are freed.
    Dealloc();
    return false;
}

bool MotionMemory::Resize(const Point<int>& motionSize, const Point<int>& block)
{
    blockSize = block;
    if (vectors.Resize(motionSize) && qualities.Resize(motionSize)) return true;
    // Empties the vectors too when only the qualities failed, so the two never disagree in size.
    Clear();
    return false;
}

void MotionMemory::Clear()
{
    vectors.Clear();
    qualities.Clear();
    blockSize = {};
}

void MotionMemory::Dealloc()
{
    vectors.Dealloc();
    qualities.Dealloc();
    blockSize = {};
}

MotionPair::MotionPair(const Motion& ofFirst, const Motion& ofSecond, const Point<int>& ofCell)
{
    if (ofFirst.vectors.Size() != ofSecond.vectors.Size() || ofFirst.blockSize != ofSecond.blockSize) return;
    first = ofFirst;
    second = ofSecond;
    cellSize = ofCell;
}

bool MotionPair::CopyTo(const MotionPair& out) const
{
    // Writes through the views in `out`, so its storage changes although it is const. Matrices
    // copied before a mismatch stay overwritten, and block and cell sizes are not copied.
    return MatrixCopy(first.vectors, out.first.vectors) && MatrixCopy(second.vectors, out.second.vectors) &&
           MatrixCopy(first.qualities, out.first.qualities) && MatrixCopy(second.qualities, out.second.qualities);
}

bool MotionPairMemory::Realloc(const MotionLimits& limits)
{
    cellSize = limits.minCellSize;
    // The smallest block gives the most blocks, so this storage also suffices for larger ones.
    const auto allocate = [&](MotionMemory& half) { return half.Realloc(limits.maxFrameSize, limits.minBlockSize); };
    if (allocate(first) && allocate(second)) return true;
    Dealloc();
    return false;
}

bool MotionPairMemory::Resize(const Point<int>& frameSize, const Point<int>& blockSize, const Point<int>& cell)
{
    const Point<int> size = GetMotionSize(frameSize, blockSize);
    cellSize = cell;
    if (first.Resize(size, blockSize) && second.Resize(size, blockSize)) return true;
    Clear();
    return false;
}

void MotionPairMemory::Clear()
{
    first.Clear();
    second.Clear();
    cellSize = {};
}

void MotionPairMemory::Dealloc()
{
    first.Dealloc();
    second.Dealloc();
    cellSize = {};
}

bool MotionField::Realloc(const Point<int>& maxFrameSize, const Point<int>& minBlockSize,
                          const Point<int>& maxBlockSize, const Point<int>& minCellSize)
{
    // Cells are counted with the largest block, since it can reach furthest past the frame edge.
    // At 1920x1080 with 8x8 cells, 32x32 blocks need 34 * 4 = 136 rows, but 8x8 blocks only 135.
    const Point<int> cells = GetFineSize(maxFrameSize, maxBlockSize, minCellSize);
    return merged.Realloc(maxFrameSize, minBlockSize) &&
           pair.Realloc({maxFrameSize, minBlockSize, maxBlockSize, minCellSize}) &&
           cellVectors.Realloc(cells, ROW_ALIGNMENT) && cellQuality.Realloc(cells, ROW_ALIGNMENT);
}

bool MotionField::Resize(const Point<int>& frameSize, const Point<int>& blockSize, const Point<int>& cellSize)
{
    const Point<int> cells = GetFineSize(frameSize, blockSize, cellSize);
    if (merged.Resize(GetMotionSize(frameSize, blockSize), blockSize) && pair.Resize(frameSize, blockSize, cellSize) &&
        cellVectors.Resize(cells) && cellQuality.Resize(cells)) {
        return true;
    }
    // A part empties itself only when its own Resize fails, so those that had already succeeded
    // are emptied here.
    merged.Clear();
    pair.Clear();
    cellVectors.Clear();
    cellQuality.Clear();
    return false;
}
