#pragma once

#include "frcAlgorithm/common/tools/option.h"
#include "frcAlgorithm/motion/motion.h"

// The fallback settings. Only the mode reaches the nodes, and the engine never allocates the maps.
struct FallbackDilator {
    // Moves the offset `step` from its default, and returns to the lowest mode.
    void Update(int step)
    {
        dilationOffset.Set(dilationOffset.defaultValue + step);
        mode.Set(Limit(mode.min, 0, mode.max));
    }

    bool Realloc(const Point<int>& frameSize, const Point<int>& blockSize, const Point<int>& cellSize)
    {
        const Point<int> cells = GetFineSize(frameSize, blockSize, cellSize);
        return maps[0].Realloc(cells, ROW_ALIGNMENT) && maps[1].Realloc(cells, ROW_ALIGNMENT);
    }

    NumericVar<int> mode{0, 2, 0};
    NumericVar<int> dilationOffset{-31, 31, -4};
    MatrixMemory<int16_t> maps[2];
};
