/*
 * Runs the motion estimator's node alone, on two luma pyramids that a test fills, and leaves the
 * vectors in `motion`. The constructor sizes the node, the pyramids and both motion fields for one
 * frame size. A test then calls Load for both indices and Estimate, which gives the node pointers
 * and views into the rig's own members. The rig must therefore outlive any use the node makes of
 * them.
 */
#pragma once

#include "frcAlgorithm/imglib/downsample.h"
#include "frcAlgorithm/motion/blockME/me_warp.h"
#include "tests/support/clip.h"

// The estimator's node with the buffers that the engine would give it.
class EstimatorRig {
public:
    EstimatorRig(Point<int> size, bool wide, bool smallRange = false) : mSize(size), mWide(wide)
    {
        motion.indoorFlag = smallRange;
        mNode.Realloc(6, size, point(4), point(32));
        for (auto& pyramid : pyramids) pyramid.Realloc(6, size, FRC_SIZE_ROUNDING);
        for (MotionField* field : {&motion.fwd, &motion.bck}) {
            field->Realloc(size, point(4), point(32), point(2));
            field->Resize(size, point(16), point(8));
        }
    }

    // Makes the luma of `frame` that of pyramid 0 or 1.
    void Load(int index, const Bytes& frame)
    {
        // The luma is the first width * height bytes, so a whole NV12 frame can be passed. It is
        // copied as one run, which relies on the rows of level 0 lying without gaps.
        std::copy_n(frame.begin(), Area(mSize), pyramids[index][0].data);
        Downsample2XSpaceTent tent;
        Downsample{&tent, &pyramids[index], nullptr, nullptr}.Run();
    }

    void Estimate(int older = 0)
    {
        const MeWorkBuffers buffers{mFirst.data(), mSecond.data(), mCoarse.data(), mTemporal.data(), mCoherence.data()};
        // `older` must be 0 or 1. With 1 the node gets pyramid 1 first and pyramid 0 second, so a
        // test can swap the two frames without loading them again.
        mNode.SetParameter({&pyramids[older],
                            &pyramids[1 - older],
                            {},
                            {},
                            motion.fwd.pair.View(),
                            motion.bck.pair.View(),
                            motion.fwd.merged.View(),
                            motion.bck.merged.View(),
                            true,
                            true,
                            buffers,
                            &motion.indoorFlag,
                            mWide});
        mNode.Process();
    }

    PyramidMemory<uint8_t> pyramids[2];
    FrameMotion motion;

private:
    const Point<int> mSize;
    const bool mWide;
    CMEWarp mNode;
    Bytes mFirstImage = Bytes(Area(Bordered(mSize, MeSearchBuffers::FIRST_BORDER)));
    Bytes mSecondImage = Bytes(Area(Bordered(mSize, MeSearchBuffers::SECOND_BORDER)));
    // All passes get the same image, so what one pass writes there lasts only until another writes
    // it. The images are declared above these lists because members are initialised in the order
    // of declaration.
    std::vector<uint8_t*> mFirst = std::vector<uint8_t*>(MeWorkBuffers::PASSES, mFirstImage.data());
    std::vector<uint8_t*> mSecond = std::vector<uint8_t*>(MeWorkBuffers::PASSES, mSecondImage.data());
    std::vector<MotionVector> mCoarse = std::vector<MotionVector>(Area(mSize / 64 + point(2)));
    std::vector<MotionVector> mTemporal = std::vector<MotionVector>(Area(Bordered(mSize / 16, 4)));
    std::vector<uint16_t> mCoherence = std::vector<uint16_t>(Area(Bordered(mSize / 16, 2)));
};
