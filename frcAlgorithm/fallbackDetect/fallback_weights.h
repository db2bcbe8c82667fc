// Where a cell's vectors start or end among unreliable ones, the cell leans toward a plain crossfade.
#pragma once

#include "frcAlgorithm/dag/parameter_node.h"
#include "frcAlgorithm/engineering/cell_grid.h"

// The larger of `mapA` where each vector comes from and `mapB` where it goes to. The maps are mirrored at their edges.
void SampleProjectedMax(uint16_t* out, const MotionVector* vectors, const uint16_t* mapA, const uint16_t* mapB,
                        Point<int> cells, int sizeBits, int phase);

// The binomial filter; `src` and `dst` may be the same map. `tmp` has one entry per cell.
void SmoothMap5x5(const uint16_t* src, uint16_t* dst, int32_t* tmp, Point<int> cells);

struct FallbackParams {
    bool IsValid() const
    {
        return AllSet(fwdVectors, bckVectors, fwdError, bckError, cellSize, fallbackWeight, fallbackMean, fallbackMode,
                      finesize, frameScratch);
    }

    const MotionVector* fwdVectors;
    const MotionVector* bckVectors;
    const uint16_t* fwdError;
    const uint16_t* bckError;
    uint16_t alpha;
    const int* cellSize;
    uint16_t* fallbackWeight;  // 0 to 256, with a replicated border of one cell; read by the GPU
    int16_t* fallbackMean;
    const int* fallbackMode;  // every mode works the same way
    const Point<int>* finesize;
    uint16_t* frameScratch;  // four maps
};

// Whether any of `count` weights from `weights` on moves a block toward the crossfade. Real footage seldom has one, and
// where none does the crossfade is not needed.
inline bool AnyFallsBack(const uint16_t* weights, int count)
{
    uint16_t any = 0;
    for (int entry = 0; entry < count; ++entry) any |= weights[entry];
    return any != 0;
}

// False if the border could not be copied.
bool FallbackDilatorInnerNew(const FallbackParams& p);

class CSimplePrpcesserNew : public CParameterNode<FallbackParams> {
public:
    CSimplePrpcesserNew() : CParameterNode("CSimplePrpcesserNew") {}
    int Process() override;
};
