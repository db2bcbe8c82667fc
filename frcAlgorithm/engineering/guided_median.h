#pragma once

#include "frcAlgorithm/dag/parameter_node.h"
#include "frcAlgorithm/engineering/cell_grid.h"

struct GuidedMedianParams {
    bool IsValid() const
    {
        return AllSet(meanY, meanU, meanV, repaired, medianField) && gridWidth >= 0 && gridHeight >= 0;
    }

    const uint8_t* meanY;  // these four with a mirrored border as wide as the window's radius
    const uint8_t* meanU;
    const uint8_t* meanV;
    const MotionVector* repaired;
    MotionVector* medianField;
    int gridWidth;
    int gridHeight;
    int firstRow;
    int lastRow;  // exclusive
    int padFlag;  // selects the 5x5 window
};

// Gives each cell the weighted median of its neighbours' vectors, x and y apart. A neighbour counts for less the
// more its colour differs, which keeps motion edges on object edges.
void ComputeBestVector3x3(const GuidedMedianParams& p);
void ComputeBestVector5x5(const GuidedMedianParams& p);

class CComputeBestVectorMulti : public CParameterNode<GuidedMedianParams> {
public:
    CComputeBestVectorMulti() : CParameterNode("CComputeBestVectorMulti") {}
    int Process() override;
};
