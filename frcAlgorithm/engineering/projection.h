// Moves the vectors of a frame pair from the input frames' cells to the cells of an interpolated frame that their
// objects pass through. A vector is judged by how well the two frames agree at its two ends.
#pragma once

#include "frcAlgorithm/dag/parameter_node.h"
#include "frcAlgorithm/engineering/cell_grid.h"

// In a SAD map: no vector has come to this cell.
constexpr uint16_t UNREACHED = 0xFFFF;

// One of the two fields. Its vectors lead from frame A to frame B; the interpolated frame lies `phase` 256ths along.
struct ProjectionSide {
    Matrix<const uint8_t> A[3];  // Y, U, V: the interiors of the wide copies
    Matrix<const uint8_t> B[3];
    int phase;
    const MotionVector* srcVectors;
    Matrix<MotionVector> outVectors;
    Matrix<uint16_t> sadMap;  // the luma SAD of each output vector
    uint32_t* offers;         // scratch, one for each cell
};

// Offers each vector to the 2x2 cells where it lands. A cell takes the first that matches best; an unreached one keeps
// the vector at its own place.
void GetBestVectorNeon(const ProjectionSide& side);

// Gives each unreached cell the negated vector of the other side.
void ProcessSpacialRegionNeon(const ProjectionSide& fwd, const ProjectionSide& bck);

// Puts the null vector where `nullSad` is below a vector's luma SAD plus twice its chroma SADs.
void CompareNullVectorNeon(const ProjectionSide& side, const uint16_t* nullSad);

// All of the above.
void ComputeMotionProjectionNeonTemp(const ProjectionSide& fwd, const ProjectionSide& bck, const uint16_t* nullSad);

struct ProjectionParams {
    bool IsValid() const
    {
        return AllSet(prevPlanes, nextPlanes, fwdVectors, bckVectors, projFwd, projBck, nullSad, frameScratch);
    }

    const uint8_t* const* prevPlanes;  // the wide copies of Y, U and V
    const uint8_t* const* nextPlanes;
    const MotionVector* fwdVectors;
    const MotionVector* bckVectors;
    MotionVector* projFwd;
    MotionVector* projBck;
    const uint16_t* nullSad;  // written by the GPU
    Point<int> cellSize;      // must be CELL_SIDE
    const Point<int>* finesize;
    const Point<int>* frameSize;
    int alpha;
    uint16_t* frameScratch;  // four maps
};

class CBilateralMotionProjectionNew : public CParameterNode<ProjectionParams> {
public:
    CBilateralMotionProjectionNew() : CParameterNode("CBilateralMotionProjectionNew") {}
    int Process() override;
};
