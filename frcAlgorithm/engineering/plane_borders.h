// The bordered copies of the two input frames and of the selection map that the interpolation reads.
#pragma once

#include "frcAlgorithm/dag/parameter_node.h"
#include "frcAlgorithm/engineering/cell_grid.h"

// Of the wide copies, luma and chroma alike: a cell more than the longest vector.
constexpr Point<int> WIDE_BORDER = MAX_DISPLACEMENT + point(CELL_SIDE);

// `out1` gets a mirrored border of `border` samples, `out2` a replicated WIDE_BORDER. FRC_OK or FRC_ERR_GENERAL.
int NeonUint8EdgeMirrorForTwoOutPut(const uint8_t* src, uint8_t* out1, uint8_t* out2, int border, Point<int> size);

// Returns the result of the bounded copies.
int NeonUint16EdgeMirror(const uint16_t* src, uint16_t* dst, int border, Point<int> size);

// Copies the interior of `src`, which has `size`.
void NeonUint8DeEdgeMirror(uint8_t* dst, const uint8_t* src, int border, Point<int> size);

// A bounded copy that logs its failure.
void Nv12Toi420Y(uint8_t* dst, const uint8_t* src, size_t len);

struct PlaneBorderParams {
    bool IsValid() const { return AllSet(source, cellBorderCopy, wideCopy) && width >= 1 && height >= 1; }

    const uint8_t* source;
    uint8_t* cellBorderCopy;
    uint8_t* wideCopy;
    int width;
    int height;
    int border;
    bool luma;  // the GPU reads a luma plane's cell-border copy
    bool made;  // the copies hold this plane already, from the interval before
};

class CEdgeMirrorU8ForTwoOutPut : public CParameterNode<PlaneBorderParams> {
public:
    CEdgeMirrorU8ForTwoOutPut() : CParameterNode("CEdgeMirrorU8ForTwoOutPut") {}
    int Process() override;
};

struct MapBorderParams {
    bool IsValid() const { return AllSet(source, bordered) && width >= 0 && height >= 0; }

    const uint16_t* source;
    uint16_t* bordered;  // read by the GPU
    int width;
    int height;
    int border;
};

class CEdgeMirrorUint16 : public CParameterNode<MapBorderParams> {
public:
    CEdgeMirrorUint16() : CParameterNode("CEdgeMirrorUint16") {}
    int Process() override;
};
