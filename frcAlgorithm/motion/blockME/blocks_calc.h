#pragma once

#include "frcAlgorithm/motion/motion.h"

// The block grid of one pyramid level, in that level's pixels.
struct BlocksCalc {
    enum { ANCHOR_AT_ORIGIN, ANCHOR_AT_FAR_EDGE };

    // A cell size of (0, 0) stands for the block size.
    void Init(Point<int> block, Point<int> windowBorder, Point<int> frame, int anchorMode, Point<int> cell,
              Point<int> start);

    Point<int> blockSize{};
    Point<int> border{};
    Point<int> frameSize{};
    Point<int> offset{};
    Point<int> cellSize{};
    int mode = ANCHOR_AT_ORIGIN;
    Point<int> window{};  // what is matched for a block
    Point<int> count{};   // of blocks; the last ones may be partial
};

BlocksCalc MakeBlocksCalc(Point<int> blockSize, Point<int> border, Point<int> frameSize, int mode, Point<int> cellSize,
                          Point<int> offset);

// Blocks keep their size, so that each level has fewer of them.
BlocksCalc MakeLevelBlocksCalc(const BlocksCalc& base, int level);

MotionLimits GetLevelReallocParams(const MotionLimits& sizes, int level);
