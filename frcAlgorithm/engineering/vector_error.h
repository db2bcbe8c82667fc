// A vector that no cell nearby shares is probably wrong.
#pragma once

#include "frcAlgorithm/dag/parameter_node.h"
#include "frcAlgorithm/engineering/cell_grid.h"

constexpr int VECTOR_ERROR_RADIUS = 3;

// Returns the result of the bounded copies.
int EdgeMirrorVector(const MotionVector* src, MotionVector* dst, int border, Point<int> cells);

struct EdgeMirrorVectorParams {
    bool IsValid() const { return AllSet(medianField, mirroredField) && gridWidth >= 0 && gridHeight >= 0; }

    const MotionVector* medianField;
    MotionVector* mirroredField;
    int gridWidth;
    int gridHeight;
    int mirrorWidth;
};

class CEdgeMirrorVEector : public CParameterNode<EdgeMirrorVectorParams> {
public:
    CEdgeMirrorVEector() : CParameterNode("CEdgeMirrorVEector") {}
    int Process() override;
};

// The distance from each vector to the nearest other one within VECTOR_ERROR_RADIUS cells, which is also the border
// of `mirrored`. `lastRow` is exclusive.
void ComputeVectorErrorPartial(const MotionVector* mirrored, uint16_t* out, Point<int> cells, int firstRow,
                               int lastRow);

struct VectorErrorParams {
    bool IsValid() const { return AllSet(mirroredField, gridSize, errorMap); }

    const MotionVector* mirroredField;
    const Point<int>* gridSize;
    uint16_t* errorMap;
    int firstRow;
    int lastRow;
};

class CComputeVectorErrorMulti : public CParameterNode<VectorErrorParams> {
public:
    CComputeVectorErrorMulti() : CParameterNode("CComputeVectorErrorMulti") {}
    int Process() override;
};
