#pragma once

#include "frcAlgorithm/common/memory/array_memory.h"
#include "frcAlgorithm/motion/blockME/blocks_calc.h"
#include "frcAlgorithm/motion/blockME/random_vector.h"
#include "frcAlgorithm/motion/vector_distribute.h"

// The two images of a search direction: vectors lead from the first to the second.
struct BlockMatch {
    // Stores them in any case; false if their geometry differs.
    bool SetImages(const Matrix<uint8_t>& first, const Matrix<uint8_t>& second);

    Matrix<uint8_t> imageFirst;
    Matrix<uint8_t> imageSecond;
    Matrix<uint8_t> paddedFirst;  // interiors of the copies that the search reads
    Matrix<uint8_t> paddedSecond;
};

// The estimator's state for one pyramid level. Its vectors are in whole pixels of the level.
struct CPyramidLevelData {
    void SetImages(const Matrix<uint8_t>& first, const Matrix<uint8_t>& second);
    bool Realloc(const MotionLimits& limits);
    // The history survives unless the grid changes.
    bool Resize(const BlocksCalc& grid, int level);
    void Dealloc();

    // This pair's result becomes the next pair's history.
    void KeepMotionHistory();
    // As if no pair had been seen.
    void ForgetMotionHistory();

    BlocksCalc geometry;
    int levelNumber = 0;
    CPyramidLevelData* coarser = nullptr;  // the neighbouring active levels
    CPyramidLevelData* finer = nullptr;
    Matrix<uint8_t> imageFirst;  // the older frame
    Matrix<uint8_t> imageSecond;
    MotionPairMemory historyFwd;
    MotionPairMemory historyBck;
    MotionPairMemory currentFwd;
    MotionPairMemory currentBck;
    BlockMatch matchFwd;
    BlockMatch matchBck;
    VectorDistribution distribution;
    Point<int> levelFrameSize{};
    RandomSteps random;  // restarted for each pair
};

// The data of every pyramid level, and which of them are searched.
class CPyramidController {
public:
    static constexpr int MAX_LEVELS = 16;

    CPyramidController() { Realloc(1); }

    // Afterwards level 0 alone is active.
    bool Realloc(int count);
    void Dealloc();

    // Bit i of `mask` makes level i active. False if there is no such level.
    bool SetLevels(uint16_t mask);

    // The i-th active level from the finest, for i below `activeCount`.
    CPyramidLevelData* GetLevel(int i) const { return &levels[index[i]]; }

    uint16_t levelMask = 0;
    ArrayMemory<CPyramidLevelData> levels;  // by level number
    ArrayMemory<int> index;                 // the active level numbers, rising
    bool ready = false;
    int activeCount = 0;
};
