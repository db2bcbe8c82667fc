// An occluded cell has no true match in its own frame pair, so it borrows the motion that the neighbouring pair saw.
// That pair's field, the reference, starts from the same frame and points the other way.
#pragma once

#include "frcAlgorithm/dag/parameter_node.h"
#include "frcAlgorithm/engineering/cell_grid.h"

// The 5x5 binomial filter; `tmp` has one entry per cell.
void SmoothingFilterPlane(Point<int> cells, const int16_t* src, int16_t* dst, int32_t* tmp);
void SmoothingFilter(const int16_t* a, const int16_t* b, int16_t* outA, int16_t* outB, Point<int> cells, int32_t* tmp);

struct SmoothingParams {
    bool IsValid() const { return AllSet(currOcclusion, refOcclusion, smoothCurr, smoothRef, scratch); }

    const Matrix<int16_t>* currOcclusion;
    const Matrix<int16_t>* refOcclusion;
    int16_t* smoothCurr;
    int16_t* smoothRef;
    int32_t* scratch;
};

class CSmoothingFilter : public CParameterNode<SmoothingParams> {
public:
    CSmoothingFilter() : CParameterNode("CSmoothingFilter") {}
    int Process() override;
};

// Pulls each vector toward the negated reference, the more the further its occlusion is above both `threshold`
// (which is positive) and the reference's.
void RepairSimpleMotion(const int16_t* smoothCurr, const int16_t* smoothRef, int threshold, const MotionVector* curr,
                        const MotionVector* ref, const Matrix<MotionVector>& out);

struct RepairParams {
    bool IsValid() const { return AllSet(smoothCurr, smoothRef, currCells, refCells, repaired); }

    const int16_t* smoothCurr;
    const int16_t* smoothRef;
    int16_t threshold;
    const Matrix<MotionVector>* currCells;
    const Matrix<MotionVector>* refCells;
    MotionVector* repaired;  // with a mirrored GuideBorder
    int padFlag;
};

class CRepairSimpleMotion : public CParameterNode<RepairParams> {
public:
    CRepairSimpleMotion() : CParameterNode("CRepairSimpleMotion") {}
    int Process() override;
};
