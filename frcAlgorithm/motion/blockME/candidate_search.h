// The search of one pyramid level in one direction. Each block tries a short list of vectors: from the coarser
// level, from its decided neighbours, at random near those, from the previous frame pair, and none at all.
#pragma once

#include "frcAlgorithm/motion/blockME/pyramid_levels.h"

// The side of a block, at every level.
constexpr int BLOCK_SIDE = 16;

// The weights of the candidates by their source.
struct MeSearchParams {
    uint8_t randomWeight = 89;
    uint8_t temporalWeight = 89;
    uint8_t spatialWeight = 90;
    uint8_t coarseWeight = 90;
    uint8_t zeroWeight = 90;
    int levelCounter = 0;
};

// Work buffers of a pass over an image of W x H pixels and w x h blocks; no contents are kept.
struct MeSearchBuffers {
    static constexpr Point<int> FIRST_BORDER{18, 18};
    static constexpr Point<int> SECOND_BORDER{2, 24};

    uint8_t* padFirst;            // W x H and the first border
    uint8_t* padSecond;           // W x H and the second border
    MotionVector* coarseField;    // the coarser level's grid, one larger
    MotionVector* temporalField;  // w x h and a border of 2, or 4 for the 5x5 passes
    uint16_t* coherenceMap;       // w x h and a border of 1, or 2
};

// How far a random step of the passes over `level` reaches, in whole pixels: less at the coarsest of several levels.
int RandomStepRadius(const CPyramidLevelData& level);

// Whether the passes can work on this grid: 16x16 blocks, at least four by one of them.
bool IsSearchable(const BlocksCalc& grid);

// Each fills its direction's current pair and adds to the level's distribution. The coarser level must have been
// searched, and a backward pass follows its forward one, with other buffers for the images.
// The 5x5 passes look further for temporal candidates, and improve poor blocks by a random walk.
void MeSearchFwd3x3(const MeSearchParams& params, CPyramidLevelData& level, const MeSearchBuffers& buffers,
                    bool smallRange);
void MeSearchBck3x3(const MeSearchParams& params, CPyramidLevelData& level, const MeSearchBuffers& buffers,
                    bool smallRange);
void MeSearchFwd5x5(const MeSearchParams& params, CPyramidLevelData& level, const MeSearchBuffers& buffers,
                    bool smallRange);
void MeSearchBck5x5(const MeSearchParams& params, CPyramidLevelData& level, const MeSearchBuffers& buffers,
                    bool smallRange);
