/*
 * Divides a frame, or one pyramid level of it, into blocks, and derives each level's memory limits
 * by scaling the base level's values.
 */
#include "frcAlgorithm/motion/blockME/blocks_calc.h"

#include "frcAlgorithm/common/memory/pyramid.h"
#include "frcAlgorithm/common/tools/option.h"

void BlocksCalc::Init(Point<int> block, Point<int> windowBorder, Point<int> frame, int anchorMode, Point<int> cell,
                      Point<int> start)
{
    blockSize = block;
    border = windowBorder;
    frameSize = frame;
    mode = anchorMode;
    cellSize = cell == point(0) ? block : cell;
    window = Bordered(block, border);
    count = GetMotionSize(frame - start, block);
    // The count includes a partial last block, so at the far edge the offset is zero or negative:
    // 100 pixels in blocks of 16 make 7 blocks, and 100 - 112 = -12.
    offset = mode == ANCHOR_AT_FAR_EDGE ? frame - start - Point<int>{block.x * count.x, block.y * count.y} : start;
}

BlocksCalc MakeBlocksCalc(Point<int> blockSize, Point<int> border, Point<int> frameSize, int mode, Point<int> cellSize,
                          Point<int> offset)
{
    BlocksCalc grid;
    grid.Init(blockSize, border, frameSize, mode, cellSize, offset);
    return grid;
}

BlocksCalc MakeLevelBlocksCalc(const BlocksCalc& base, int level)
{
    const bool valid = base.frameSize.x >= 0 && base.frameSize.y >= 0 && level >= 0;
    const Point<int> frameSize = valid ? LevelSize(base.frameSize, level) : point(0);
    return MakeBlocksCalc(base.blockSize, base.border, frameSize, base.mode, base.cellSize, point(0));
}

MotionLimits GetLevelReallocParams(const MotionLimits& sizes, int level)
{
    if (level == 0) return sizes;
    // Raised to 1 before it bounds the cell size below, so that the range from 1 up to it is never
    // empty.
    const Point<int> minBlockSize = AtLeast(sizes.minBlockSize, point(1));
    return {LevelSize(sizes.maxFrameSize, level), minBlockSize, AtLeast(sizes.maxBlockSize, point(1)),
            Limit(sizes.minCellSize, point(1), minBlockSize)};
}
