// Puts the planes of an interpolated frame together as tight NV12 of the input's size, which cuts off the padding.
#pragma once

#include "frcAlgorithm/common/point.h"
#include "frcAlgorithm/dag/parameter_node.h"

struct LumaCropParams {
    bool IsValid() const { return AllSet(paddedLuma, destination) && width >= 0 && height >= 0; }

    const uint8_t* paddedLuma;  // written by the GPU
    uint8_t* destination;
    int width;  // of the padded luma's interior
    int height;
    int border;
    Point<int> inputSize;
    int padFlag;  // not read
};

// Waits for all work on the GPU first.
class CDeEdgeUint8 : public CParameterNode<LumaCropParams> {
public:
    CDeEdgeUint8() : CParameterNode("CDeEdgeUint8") {}
    int Process() override;
};

// `pairs` is 0, or at least 16.
void InterleaveChroma(const uint8_t* u, const uint8_t* v, int pairs, uint8_t* interleaved);

struct InterleaveParams {
    bool IsValid() const { return AllSet(u, v, destination) && halfWidth >= 0 && halfHeight >= 0; }

    const uint8_t* u;
    const uint8_t* v;
    uint8_t* destination;
    int halfWidth;  // the size of the two planes
    int halfHeight;
    Point<int> inputSize;
    int padFlag;  // without it the planes are taken whole
};

class CI420ToNv12 : public CParameterNode<InterleaveParams> {
public:
    CI420ToNv12() : CParameterNode("CI420ToNv12") {}
    int Process() override;
};
