#pragma once

#include "frcAlgorithm/common/memory/pyramid.h"
#include "frcAlgorithm/common/tools/option.h"
#include "frcAlgorithm/motion/blockME/candidate_search.h"

// The work buffers of all passes, as in MeSearchBuffers. The padded images come six each: entry 2i is for the
// forward and 2i + 1 for the backward pass of the i-th searched level from the finest.
struct MeWorkBuffers {
    static constexpr int PASSES = 6;

    MeSearchBuffers ForPass(int i) const
    {
        return {padFirst[i], padSecond[i], coarseField, temporalField, coherenceMap};
    }

    uint8_t* const* padFirst;
    uint8_t* const* padSecond;
    MotionVector* coarseField;
    MotionVector* temporalField;
    uint16_t* coherenceMap;
};

// The hierarchical block motion estimator. It remembers each frame pair's result as a guess for the next.
class CMEController {
public:
    // Also false if the level set could not be allocated as it was built: that failure was logged, so the start-up
    // that logged it fails with it.
    bool Realloc(int levels, const MotionLimits& limits);
    void Dealloc() { pyramid.Dealloc(); }
    void ForgetMotionHistory();

    // Estimates the motion from the older frame A to B and back, in whole pixels, on levels 0, 2 and 4. The
    // outputs give the geometry. `padFlag` selects the 5x5 passes. False, with zeroed outputs, if the frames do
    // not fit the allocation or a level cannot be searched.
    bool Process(const Pyramid<uint8_t>& A, const Pyramid<uint8_t>& B, const MotionPair& fwdOut,
                 const MotionPair& bckOut, const MeWorkBuffers& buffers, bool smallRange, int padFlag);

private:
    bool SetupLevels(const Point<int>& frameSize, const Point<int>& blockSize, const Point<int>& cellSize, int mode);
    void ProcessLevel(CPyramidLevelData& level, const MeSearchBuffers& forward, const MeSearchBuffers& backward,
                      bool smallRange, int padFlag);

    CPyramidController pyramid;
    NumericVar<Point<int>> blockBorder{{1, 1}, {64, 64}, {1, 1}};
    NumericVar<uint16_t> levelMask{1, 0xFFFF, 0x15};
    NumericVar<uint8_t> randomWeight{0, 100, 100};
    NumericVar<uint8_t> temporalWeight{0, 100, 100};
    NumericVar<uint8_t> spatialWeight{0, 100, 100};
    NumericVar<uint8_t> coarseWeight{0, 100, 100};
    NumericVar<uint8_t> zeroWeight{0, 100, 100};
    MeSearchParams params;
};
