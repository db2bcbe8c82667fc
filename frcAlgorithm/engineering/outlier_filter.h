// Removes lone wrong vectors from the projected fields of an indoor pair.
#pragma once

#include "frcAlgorithm/dag/parameter_node.h"
#include "frcAlgorithm/engineering/cell_grid.h"

void PadVectorFieldZero(const MotionVector* src, MotionVector* dst, int border, Point<int> cells);

// A vector that is typically more than 4 pixels from those of its 5x5 window is pulled toward their centre, and from
// 6 pixels on replaced by it. Beyond the grid all vectors are null. `scratch` holds a field with a border of 2.
void ComputeVectorTemp(const MotionVector* inVectors, MotionVector* outVectors, MotionVector* scratch,
                       Point<int> cells);

struct OutlierFilterParams {
    bool IsValid() const { return AllSet(inVectors, outVectors, frameScratch); }

    const MotionVector* inVectors;
    MotionVector* outVectors;
    MotionVector* frameScratch;
    uint8_t indoorFlag;  // without it the field is copied
    int width;
    int height;
};

class CComputeVectorTemp : public CParameterNode<OutlierFilterParams> {
public:
    CComputeVectorTemp() : CParameterNode("CComputeVectorTemp") {}
    int Process() override;
};
