// Where something is covered or uncovered, a cell's vector and the opposite one at its end do not cancel.
#pragma once

#include "frcAlgorithm/dag/parameter_node.h"
#include "frcAlgorithm/imglib/borders.h"
#include "frcAlgorithm/motion/motion_vector.h"

// The zero vectors around a field, in cells; as far as a vector can reach.
constexpr Point<int> OCCLUSION_FIELD_BORDER{32, 12};

// One direction of a pair: two inputs, the result, and three work buffers.
struct OcclusionMaps {
    const MotionVector* vectors;
    const int16_t* sad;
    int16_t* occlusion;    // lower is better
    MotionVector* padded;  // with OCCLUSION_FIELD_BORDER
    int16_t* sadPadded;    // with a border of 1
    int16_t* consistency;
};

inline void PadMotionZero(const MotionVector* src, MotionVector* dst, Point<int> cells)
{
    CopyWithBorder<Border::ZERO>(TightView(src, cells), dst, OCCLUSION_FIELD_BORDER);
}

inline void PadMapReplicate(const int16_t* src, int16_t* dst, Point<int> cells)
{
    CopyWithBorder<Border::REPLICATE>(TightView(src, cells), dst, point(1));
}

// About half the length of each vector's sum with the opposite field at its end.
void ComputeVectorConsistency(Point<int> cells, const MotionVector* vectors, const MotionVector* paddedOpposite,
                              int sizeBits, int16_t* out);

// Scales the consistency down where the cell and its neighbours above and to the left matched well.
void CombineOcclusionSad(Point<int> cells, const int16_t* paddedSad, const int16_t* consistency, int16_t* out);

void ComputeOcclusionWithSad(const OcclusionMaps& fwd, const OcclusionMaps& bck, Point<int> cells, int cellSide);

struct OcclusionParams {
    bool IsValid() const
    {
        return AllSet(fwdCellField, bckCellField, fwdCellSad, bckCellSad, cellSizeValue, frameSizeValue, fwdOcclusion,
                      bckOcclusion, fwdPadded, bckPadded, fwdSadPadded, bckSadPadded, fwdConsistency, bckConsistency);
    }

    const Matrix<MotionVector>* fwdCellField;
    const Matrix<MotionVector>* bckCellField;
    const int16_t* fwdCellSad;
    const int16_t* bckCellSad;
    const Point<int>* cellSizeValue;   // cells are square
    const Point<int>* frameSizeValue;  // not read
    const Matrix<int16_t>* fwdOcclusion;
    const Matrix<int16_t>* bckOcclusion;
    MotionVector* fwdPadded;
    MotionVector* bckPadded;
    int16_t* fwdSadPadded;
    int16_t* bckSadPadded;
    int16_t* fwdConsistency;
    int16_t* bckConsistency;
};

class CComputeOccLusionWithSad : public CParameterNode<OcclusionParams> {
public:
    CComputeOccLusionWithSad() : CParameterNode("CComputeOccLusionWithSad") {}
    int Process() override;
};
