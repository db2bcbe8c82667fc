// Takes an NV12 input frame into its history slot, as three planes. The frame's U view starts at the interleaved
// chroma; all rows are stored back to back.
#pragma once

#include "frcAlgorithm/common/memory/frame.h"
#include "frcAlgorithm/dag/parameter_node.h"
#include "frcAlgorithm/imglib/downsample.h"

// `pairs` is 0, or at least 16.
void SplitChroma(const uint8_t* interleaved, int pairs, uint8_t* u, uint8_t* v);

struct PlaneSplitParams {
    bool IsValid() const { return AllSet(srcFrame, dstY, dstU, dstV); }

    const Image420* srcFrame;
    const Matrix<uint8_t>* dstY;
    const Matrix<uint8_t>* dstU;
    const Matrix<uint8_t>* dstV;
};

// The planes alone, for a stream's first frame.
class CNv12ToI420New : public CParameterNode<PlaneSplitParams> {
public:
    CNv12ToI420New() : CParameterNode("CNv12ToI420New") {}
    int Process() override;
};

struct FrameConversionParams : PlaneSplitParams {
    bool IsValid() const { return PlaneSplitParams::IsValid() && AllSet(downsampler, framePyramid); }

    Downsample2X* downsampler;
    int levelCount;  // not read
    const Pyramid<uint8_t>* framePyramid;
    void* lineA;
    void* lineB;
};

// The planes and levels 0, 2 and 4 of the pyramid.
class CNv12ToI420AndDownSample : public CParameterNode<FrameConversionParams> {
public:
    CNv12ToI420AndDownSample() : CParameterNode("CNv12ToI420AndDownSample") {}
    int Process() override;
};
