// Judges each cell's forward and backward vector by how well it continues the motion before and after it.
#pragma once

#include "frcAlgorithm/dag/parameter_node.h"
#include "frcAlgorithm/engineering/cell_grid.h"
#include "frcAlgorithm/interpolators/reference_interpolator.h"

// The distance of each vector from `median` where it comes from, and from `neighbourPair` where it goes to; beyond
// the grid those fields are null. FRC_ERR_STATE, with nothing written, for an `alpha` outside 0 to 255.
int ReadProjection(const MotionVector* fwdVectors, const MotionVector* median, const MotionVector* neighbourPair,
                   uint16_t* atSource, uint16_t* atDestination, int alpha, Point<int> cells);
int ReadProjectionInv(const MotionVector* bckVectors, const MotionVector* median, const MotionVector* neighbourPair,
                      uint16_t* atSource, uint16_t* atDestination, int alpha, Point<int> cells);

// Those four distances, by the vector and the frame at which they were taken.
struct ProjectionErrors {
    uint16_t* fwdAtPrev;
    uint16_t* fwdAtNext;
    uint16_t* bckAtNext;
    uint16_t* bckAtPrev;
};

// `byVector` is positive where the forward vector is the worse, `bySide` where the previous frame's side is. Both
// saturate.
void CalcSelector(const ProjectionErrors& errors, int16_t* byVector, int count);
void CalcSelectorOutDoor(const ProjectionErrors& errors, int16_t* bySide, int16_t* byVector, int count);

// Smooth a selector map over 3x3 or 5x5 cells and turn it, times 2^level, into weights around 128. Near either end
// of the interval the weights lean toward `alpha`. `tmp` has one entry per cell.
void SideSmoothFilterBiasR1(const int16_t* in, uint16_t* out, int32_t* tmp, Point<int> cells, int level, int alpha);
void SideSmoothFilterBiasR2OutDoor(const int16_t* in, uint16_t* out, int32_t* tmp, Point<int> cells, int level,
                                   int alpha);

struct SelectorParams {
    bool IsValid() const
    {
        return AllSet(fwdVectors, bckVectors, fwdMedian, bckMedian, prevPairBck, nextPairFwd, selection, fuzzyFactor,
                      cellSize, frameSize, settings, frameScratch);
    }

    const MotionVector* fwdVectors;
    const MotionVector* bckVectors;
    const MotionVector* fwdMedian;
    const MotionVector* bckMedian;
    const Matrix<MotionVector>* prevPairBck;
    const Matrix<MotionVector>* nextPairFwd;
    uint16_t alpha;
    uint16_t* selection;         // the next frame's share in the blend; not written for an indoor pair
    uint16_t* fuzzyFactor;       // the backward vector's share in the cell's motion
    const Point<int>* cellSize;  // not read
    Point<int> finesize;
    const Point<int>* frameSize;  // not read
    const InterpolatorSettings* settings;
    uint16_t* frameScratch;  // eight maps
    uint8_t indoorFlag;
};

int ComputeInterpSelector(const SelectorParams& p);

class CComputeInterSelector : public CParameterNode<SelectorParams> {
public:
    CComputeInterSelector() : CParameterNode("CComputeInterSelector") {}
    int Process() override;
};
