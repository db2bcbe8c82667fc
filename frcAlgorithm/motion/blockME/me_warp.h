#pragma once

#include "frcAlgorithm/dag/parameter_node.h"
#include "frcAlgorithm/motion/blockME/me_controller.h"

// Turns both halves from whole pixels into 1/16 pixel, within the vector range; bit 0 of `small` selects the small one.
void ScaleClampMotionPair(const MotionPair& pair, uint8_t small);

// A block keeps the vector that was found only if it matches strictly better than no motion.
void MergeMotionPair(const MotionPair& pair, const Motion& merged);

struct MeWarpParams {
    bool IsValid() const { return true; }

    const Pyramid<uint8_t>* older;
    const Pyramid<uint8_t>* newer;
    MotionPair previousFwd;  // not read: the estimator keeps a history of its own
    MotionPair previousBck;
    MotionPair fwdPair;
    MotionPair bckPair;
    Motion fwdMerged;
    Motion bckMerged;
    bool useMotionHistory;  // not read
    bool steadyState;       // not read
    MeWorkBuffers buffers;
    const uint8_t* indoorFlag;
    int padFlag;
};

// Estimates the block motion of the newest frame pair, in both directions.
class CMEWarp : public CParameterNode<MeWarpParams> {
public:
    CMEWarp() : CParameterNode("CMEWarp") {}

    bool Realloc(int levels, const Point<int>& maxFrameSize, const Point<int>& minBlockSize,
                 const Point<int>& maxBlockSize);
    void Release() { mController.Dealloc(); }
    void ForgetMotionHistory() { mController.ForgetMotionHistory(); }

    int Process() override;

private:
    CMEController mController;
};
