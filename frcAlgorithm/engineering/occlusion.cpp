/*
 * Rates each cell for occlusion in both directions of a frame pair. For a direction,
 * ComputeVectorConsistency follows the cell's vector into the zero-padded opposite field and
 * measures how far the two vectors are from cancelling; CombineOcclusionSad then scales that by
 * the local matching error. The padded copies must be made before either step reads them.
 */
#include "frcAlgorithm/engineering/occlusion.h"

#include "frcAlgorithm/common/cost_timer.h"
#include "frcAlgorithm/engineering/grid_sampling.h"

using namespace simd;

void ComputeVectorConsistency(Point<int> cells, const MotionVector* vectors, const MotionVector* paddedOpposite,
                              int sizeBits, int16_t* out)
{
    const Matrix<const MotionVector> opposite = TightView(paddedOpposite, Bordered(cells, OCCLUSION_FIELD_BORDER));
    ForEachQuad(cells, [=](Point<int> cell, int index) {
        const VectorQuad there = LoadQuad(vectors + index);
        const VectorQuad back = SampleBilinear<Border::ZERO>(opposite, cell + OCCLUSION_FIELD_BORDER, there, sizeBits);
        // The comparison works on 16-bit components and the cast joins x and y, so one INT16_MIN
        // in either marks the whole vector as missing. Such a cell gets the worst value,
        // INT16_MAX.
        const I32x4 hasNoValue = As<I32x4>(back == INT16_MIN) != 0;
        // The distance to -back is the length of the sum: (16, 0) against (-16, 0) gives 0,
        // against (-4, 0) about half of 12.
        StoreMapQuad(out + index, hasNoValue ? Splat<I32x4>(INT16_MAX) : VectorDistance(there, -back) >> 1);
    });
}

void CombineOcclusionSad(Point<int> cells, const int16_t* paddedSad, const int16_t* consistency, int16_t* out)
{
    constexpr int OWN_WEIGHT = 56;
    constexpr int NEIGHBOUR_WEIGHT = 25;
    const Matrix<const int16_t> sad = InteriorView(paddedSad, cells, 1);
    for (int y = 0; y < cells.y; ++y) {
        ForEachGroup<8>(cells.x, [&](int x) {
            const auto term = [&](int dx, int dy, int weight) {
                // Column -1 and row -1 fall into the replicated border, so the cell at (0, 0) uses
                // its own SAD for all three neighbours.
                return Weighted(Load<I16x8>(&sad.At(x + dx, y + dy)), Splat<I16x8>(weight));
            };
            const I16x8 mismatch = term(0, 0, OWN_WEIGHT) + term(-1, 0, NEIGHBOUR_WEIGHT) +
                                   term(0, -1, NEIGHBOUR_WEIGHT) + term(-1, -1, NEIGHBOUR_WEIGHT);
            // Rounds a quarter of the mismatch, so 6 gives 2, and caps it so that a poor match
            // cannot raise the consistency.
            const I16x8 weight = Min((mismatch + 2) >> 2, Splat<I16x8>(FULL_WEIGHT));
            Store(out + y * cells.x + x, Weighted(Load<I16x8>(consistency + y * cells.x + x), weight));
        });
    }
}

void ComputeOcclusionWithSad(const OcclusionMaps& fwd, const OcclusionMaps& bck, Point<int> cells, int cellSide)
{
    // Each pass pads the opposite field but writes results only to its own maps. The input vectors
    // stay unchanged, so neither pass depends on the other.
    for (const auto& [own, opposite] : {std::pair{fwd, bck}, {bck, fwd}}) {
        PadMotionZero(opposite.vectors, opposite.padded, cells);
        PadMapReplicate(own.sad, own.sadPadded, cells);
        ComputeVectorConsistency(cells, own.vectors, opposite.padded, CeilLog2(cellSide), own.consistency);
        CombineOcclusionSad(cells, own.sadPadded, own.consistency, own.occlusion);
    }
}

int CComputeOccLusionWithSad::Process()
{
    {
        const CostTimer timer("COMPUTEOCCLUSIONWITHSAD_");
        const OcclusionParams& p = mParams;
        // The forward field's size serves both directions, so the backward field must have the
        // same grid, and both must be stored without gaps between rows.
        ComputeOcclusionWithSad(
            {p.fwdCellField->data, p.fwdCellSad, p.fwdOcclusion->data, p.fwdPadded, p.fwdSadPadded, p.fwdConsistency},
            {p.bckCellField->data, p.bckCellSad, p.bckOcclusion->data, p.bckPadded, p.bckSadPadded, p.bckConsistency},
            p.fwdCellField->Size(), p.cellSizeValue->x);
    }
    return CAlgoBaseImpl::Process();
}
