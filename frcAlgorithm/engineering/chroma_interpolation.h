// One chroma plane of an interpolated frame, with the arithmetic that the GPU kernels apply to luma.
//
// The plane is made in blocks of 4x4 samples that straddle the corners of the cells, so they start two samples outside
// it. Each of the four cells around a block predicts it along its own vectors; these candidates are merged by
// position and then moved toward a plain crossfade by the fallback weight.
//
// The work planes hold one row of blocks, a strip, so that they never leave the cache.
#pragma once

#include "frcAlgorithm/dag/parameter_node.h"
#include "frcAlgorithm/engineering/cell_grid.h"

// The mirrored border of the input planes.
constexpr int CHROMA_BORDER = CELL_SIDE;

constexpr Point<int> ChromaStripSize(int planeWidth)
{
    return {planeWidth + CHROMA_CELL_SIDE, CHROMA_CELL_SIDE};
}

struct ChromaParams {
    bool IsValid() const
    {
        return AllSet(out, prev, next, fuzzyVecPrev, fuzzyVecNext, selection, fallbackWeight, fallbackFlag, chromaCand,
                      chromaOri, chromaMerged);
    }

    uint8_t* out;
    const uint8_t* prev;
    const uint8_t* next;
    const MotionVector* fuzzyVecPrev;  // the four maps have a border of one cell; vectors read as 1/32 sample
    const MotionVector* fuzzyVecNext;
    uint16_t alpha;
    const uint16_t* selection;
    const uint16_t* fallbackWeight;
    int phaseWeight;  // the next frame's share in the crossfade
    int width;
    int height;
    bool indoor;
    const uint8_t* fallbackFlag;  // makes the plane a copy of the nearer input
    int16_t* const* chromaCand;   // of the cells above left, below left, above right and below right
    int16_t* chromaOri;
    uint8_t* chromaMerged;
};

// The three steps for one strip. Candidates blend the two frames by their cell's entry of `weights`, or by alpha if
// that is null. The merge reads the crossfade only if `fallsBack`, which must hold where any fallback weight of the
// strip is not 0.
void BlendCellNewChromaNeon(const ChromaParams& p, const uint16_t* weights, int strip);
void BlendCellOriChromaNeon(const ChromaParams& p, int strip);
void FuzzyFinalChromaNeon(const ChromaParams& p, int strip, bool fallsBack);

// The whole plane, for an indoor pair by alpha and for any other by the selection map.
void CellInterpolationChroma(const ChromaParams& p);
void CellInterpolationChromaOut(const ChromaParams& p);

class CCellInterPolationChromaNew : public CParameterNode<ChromaParams> {
public:
    CCellInterPolationChromaNew() : CParameterNode("CCellInterPolationChromaNew") {}
    int Process() override;
};
