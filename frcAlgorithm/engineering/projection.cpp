#include "frcAlgorithm/engineering/projection.h"

#include "frcAlgorithm/common/cost_timer.h"
#include "frcAlgorithm/engineering/plane_borders.h"
#include "frcAlgorithm/imglib/blend.h"
#include "frcAlgorithm/imglib/sad.h"

using namespace simd;

namespace {

// An offer is a SAD above the index of the cell that it comes from, so that the lowest is the first of the best.
constexpr int INDEX_BITS = 18;
constexpr uint32_t NO_OFFER = UINT32_MAX;

// `share` 256ths of each vector, in whole pixels.
VectorQuad Travel(VectorQuad vectors, int share)
{
    return Weighted(vectors, Splat<VectorQuad>(share)) >> SUBPIXEL_BITS;
}

// Divides by 2^BITS, rounding toward zero.
template <int BITS>
VectorQuad ShiftTowardZero(VectorQuad v)
{
    return (v + ((v < 0) & int16_t{(1 << BITS) - 1})) >> BITS;
}

I32x4 OffsetsIn(int pitch, VectorQuad positions)
{
    return DotPairs(positions, SplatQuad(MotionVector::Of(1, pitch)));
}

// The pixels at the two ends of vectors through `cells`, no further out than the wide copies reach.
struct EndPixels {
    EndPixels(VectorQuad cells, VectorQuad vectors, int phase)
        : inA(cells * CELL_SIDE - Limited(Travel(vectors, phase))),
          inB(cells * CELL_SIDE + Limited(Travel(vectors, FULL_WEIGHT - phase)))
    {}

    static VectorQuad Limited(VectorQuad travel)
    {
        const VectorQuad limit = SplatQuad(MotionVector::Of(MAX_DISPLACEMENT.x, MAX_DISPLACEMENT.y));
        return Clamp(travel, -limit, limit);
    }

    VectorQuad inA;
    VectorQuad inB;
};

// Where the vectors of `cell` and the three to its right land, and which of them leave room there for 2x2 cells.
struct Landing {
    Landing(const ProjectionSide& side, Point<int> cell, VectorQuad vectors)
        : vectors(vectors),
          targets(ShiftTowardZero<CELL_BITS>(QuadOfCells(cell) * CELL_SIDE + Travel(vectors, side.phase)))
    {
        const Point<int> cells = side.outVectors.Size();
        const VectorQuad last = SplatQuad(MotionVector::Of(cells.x - 2, cells.y - 2));
        fits = Bits(As<I32x4>((targets < 0) | (targets > last)) == 0);
    }

    // The fitting lanes whose vector is that of the same lane of `earlier`, the quad one cell above or to the left by
    // `step`. Away from the first row or column of the grid such a cell lands one cell further than the earlier one,
    // which fits too; the half of its 2x2 cells that faces it is the other half of the earlier cell's: the same pixels,
    // so the same SADs, offered by an earlier cell.
    unsigned Repeats(VectorQuad earlier, MotionVector step) const
    {
        const I32x4 same = (As<I32x4>(vectors) == As<I32x4>(earlier)) & (As<I32x4>(targets >= SplatQuad(step)) == -1);
        return Bits(same) & fits;
    }

    VectorQuad vectors;
    VectorQuad targets;
    unsigned fits;
};

constexpr unsigned ALL_LANES = (1 << QUAD) - 1;

// For four cells that each repeat both the cell above and the cell to the left: only the lower right quarter of each
// is new, and the four lie side by side, so two loads a row measure them all.
void OfferLowerRights(const ProjectionSide& side, const Landing& landing, Point<int> cell, int index)
{
    const Point<int> cells = side.outVectors.Size();
    const ptrdiff_t pitch = side.A[0].pitch;
    const EndPixels ends(landing.targets, landing.vectors, side.phase);
    const ptrdiff_t quarter = CELL_SIDE * pitch + CELL_SIDE;
    const uint8_t* const a = side.A[0].data + OffsetsIn(pitch, ends.inA)[0] + quarter;
    const uint8_t* const b = side.B[0].data + OffsetsIn(pitch, ends.inB)[0] + quarter;
    for (const uint8_t* block : {a, b}) {
        PrefetchRows<QUAD * CELL_SIDE, CELL_SIDE>(block, pitch, CELL_SIDE, cell.x / QUAD);
    }
    const SadSum front = Sad16Wide<CELL_SIDE>(a, b, pitch, pitch);
    const SadSum back = Sad16Wide<CELL_SIDE>(a + 2 * CELL_SIDE, b + 2 * CELL_SIDE, pitch, pitch);
    const U32x4 offers =
        As<U32x4>(SadSum::Halves(front, back)) << INDEX_BITS | (Splat<U32x4>(index) + U32x4{0, 1, 2, 3});
    uint32_t* const to = side.offers + OffsetsIn(cells.x, landing.targets)[0] + cells.x + 1;
    Store(to, Min(Load<U32x4>(to), offers));
}

// Offers the vectors of four cells to the 2x2 cells where each lands. Of equal offers the first wins, so a cell that
// repeats the one above measures and offers only its lower half, and four that also repeat the cell to their left
// only their lower right quarters. Nothing else here branches on the picture.
void MakeOffers(const ProjectionSide& side, Point<int> cell, int index)
{
    const Point<int> cells = side.outVectors.Size();
    const ptrdiff_t pitch = side.A[0].pitch;
    const Landing landing(side, cell, LoadQuad(side.srcVectors + index));
    unsigned lowerOnly = 0;
    if (cell.y > 0 && landing.fits != 0) {
        lowerOnly = landing.Repeats(LoadQuad(side.srcVectors + index - cells.x), MotionVector::Of(0, 1));
    }
    if (lowerOnly == ALL_LANES && cell.x > 0 &&
        landing.Repeats(LoadQuad(side.srcVectors + index - 1), MotionVector::Of(1, 0)) == ALL_LANES) {
        OfferLowerRights(side, landing, cell, index);
        return;
    }
    const EndPixels ends(landing.targets, landing.vectors, side.phase);
    const I32x4 inA = OffsetsIn(pitch, ends.inA);
    const I32x4 inB = OffsetsIn(pitch, ends.inB);
    const I32x4 inGrid = OffsetsIn(cells.x, landing.targets);
    for (int i = 0; i < QUAD; ++i) {
        if ((landing.fits >> i & 1) == 0) continue;
        const uint8_t* const a = side.A[0].data + inA[i];
        const uint8_t* const b = side.B[0].data + inB[i];
        for (const uint8_t* block : {a, b}) PrefetchRows<CELL_SIDE, CELL_SIDE>(block, pitch, 2 * CELL_SIDE, cell.x + i);
        uint32_t* const upper = side.offers + inGrid[i];
        uint32_t* const lower = upper + cells.x;
        const auto offer = [&](uint32_t* to, int sad) {
            *to = std::min(*to, uint32_t(sad) << INDEX_BITS | uint32_t(index + i));
        };
        if ((lowerOnly >> i & 1) != 0) {
            const SadSum sads = Sad16Wide<CELL_SIDE>(a + CELL_SIDE * pitch, b + CELL_SIDE * pitch, pitch, pitch);
            offer(lower, sads.Low());
            offer(lower + 1, sads.High());
        } else {
            const I32x4 sads = NeonSad16x16Quarters(a, b, pitch, pitch);
            offer(upper, sads[0]);
            offer(upper + 1, sads[1]);
            offer(lower, sads[2]);
            offer(lower + 1, sads[3]);
        }
    }
}

void FillFromOtherSide(const ProjectionSide& side, const ProjectionSide& other)
{
    const int pitch = side.A[0].pitch;
    ForEachQuad(side.sadMap.Size(), [&](Point<int> cell, int index) {
        const I32x4 unreached = LoadMapQuad(side.sadMap.data + index) == UNREACHED;
        if (!Any(unreached)) return;
        const EndPixels ends(QuadOfCells(cell), -LoadQuad(other.outVectors.data + index), side.phase);
        for (int i = 0; i < QUAD; ++i) {
            if (!unreached[i]) continue;
            side.outVectors.data[index + i] = -other.outVectors.data[index + i];
            side.sadMap.data[index + i] = NeonSad8x8(side.A[0].data + OffsetsIn(pitch, ends.inA)[i],
                                                     side.B[0].data + OffsetsIn(pitch, ends.inB)[i], pitch);
        }
    });
}

// For four cells whose blocks lie side by side in both planes of both frames: a load a row, and the rows of two zipped
// so that each half of a register holds one block's.
I32x4 SideBySideChromaSads(const ProjectionSide& side, int inA, int inB)
{
    const int pitch = side.A[1].pitch;
    SadSum front;
    SadSum back;
    for (const int plane : {1, 2}) {
        const uint8_t* a = side.A[plane].data + inA;
        const uint8_t* b = side.B[plane].data + inB;
        for (int y = 0; y < CHROMA_CELL_SIDE; y += 2, a += 2 * pitch, b += 2 * pitch) {
            const I32x4 upperA = Load<I32x4>(a);
            const I32x4 lowerA = Load<I32x4>(a + pitch);
            const I32x4 upperB = Load<I32x4>(b);
            const I32x4 lowerB = Load<I32x4>(b + pitch);
            front.Add(As<U8x16>(ZipLow(upperA, lowerA)), As<U8x16>(ZipLow(upperB, lowerB)));
            back.Add(As<U8x16>(ZipHigh(upperA, lowerA)), As<U8x16>(ZipHigh(upperB, lowerB)));
        }
    }
    return SadSum::Halves(front, back);
}

I32x4 ChromaSads(const ProjectionSide& side, const EndPixels& ends, int step)
{
    const int pitch = side.A[1].pitch;
    const I32x4 inA = OffsetsIn(pitch, ShiftTowardZero<1>(ends.inA));
    const I32x4 inB = OffsetsIn(pitch, ShiftTowardZero<1>(ends.inB));
    for (const int plane : {1, 2}) {
        for (const uint8_t* block : {side.A[plane].data + inA[0], side.B[plane].data + inB[0]}) {
            PrefetchRows<QUAD * CHROMA_CELL_SIDE, CHROMA_CELL_SIDE>(block, pitch, CELL_SIDE, step);
        }
    }
    const I32x4 sideBySide = I32x4{0, 1, 2, 3} * CHROMA_CELL_SIDE;
    if (!Any((inA != inA[0] + sideBySide) | (inB != inB[0] + sideBySide))) {
        return SideBySideChromaSads(side, inA[0], inB[0]);
    }
    const auto sad = [&](int i) {
        return Sad4x4(side.A[1].data + inA[i], side.B[1].data + inB[i], pitch) +
               Sad4x4(side.A[2].data + inA[i], side.B[2].data + inB[i], pitch);
    };
    return I32x4{sad(0), sad(1), sad(2), sad(3)};
}

}  // namespace

void GetBestVectorNeon(const ProjectionSide& side)
{
    const int count = Area(side.outVectors.Size());
    std::fill_n(side.offers, count, NO_OFFER);
    ForEachQuad(side.outVectors.Size(), [side](Point<int> cell, int index) { MakeOffers(side, cell, index); });
    // Four cells at a time; all ones, where no offer came, saturates to UNREACHED.
    ForEachGroup<QUAD>(count, [side](int i) {
        const U32x4 offers = Load<U32x4>(side.offers + i);
        const I32x4 none = As<I32x4>(offers == NO_OFFER);
        StoreMapQuad(side.sadMap.data + i, As<I32x4>(offers >> INDEX_BITS) | none);
        const I32x4 from = none ? i + I32x4{0, 1, 2, 3} : As<I32x4>(offers % (1 << INDEX_BITS));
        for (int k = 0; k < QUAD; ++k) side.outVectors.data[i + k] = side.srcVectors[from[k]];
    });
}

void ProcessSpacialRegionNeon(const ProjectionSide& fwd, const ProjectionSide& bck)
{
    FillFromOtherSide(bck, fwd);
    FillFromOtherSide(fwd, bck);
}

// A cell that is seen twice gives the same result: a null vector stays null.
void CompareNullVectorNeon(const ProjectionSide& side, const uint16_t* nullSad)
{
    ForEachQuad(side.outVectors.Size(), [side, nullSad](Point<int> cell, int index) {
        const VectorQuad vectors = LoadQuad(side.outVectors.data + index);
        const I32x4 lead = LoadMapQuad(nullSad + index) - LoadMapQuad(side.sadMap.data + index);
        I32x4 kept = As<I32x4>(vectors) & (lead >= 0);
        if (Any(kept)) kept &= lead >= 2 * ChromaSads(side, {QuadOfCells(cell), vectors, side.phase}, cell.x / QUAD);
        Store(side.outVectors.data + index, kept);
    });
}

void ComputeMotionProjectionNeonTemp(const ProjectionSide& fwd, const ProjectionSide& bck, const uint16_t* nullSad)
{
    Stopwatch watch;
    GetBestVectorNeon(fwd);
    PrintCost("getBestVectorNeon_OLD", watch.Lap());
    GetBestVectorNeon(bck);
    PrintCost("getBestVectorNeon_NEW", watch.Lap());
    ProcessSpacialRegionNeon(fwd, bck);
    PrintCost("processSpacialRegionNeon_", watch.Lap());
    CompareNullVectorNeon(fwd, nullSad);
    PrintCost("compareNullVectorNeon_OLD", watch.Lap());
    CompareNullVectorNeon(bck, nullSad);
    PrintCost("compareNullVectorNeon_NEW", watch.Lap());
}

int CBilateralMotionProjectionNew::Process()
{
    const ProjectionParams& p = mParams;
    FRC_CHECK(GetSizeBits(p.cellSize.x) == CELL_BITS);
    SyncCache(p.nullSad, CACHE_SYNC_AFTER_GPU_WRITE);
    {
        const CostTimer timer("computeMotionProjectionNeonTemp_");
        const Point<int> cells = *p.finesize;
        auto* const offers = reinterpret_cast<uint32_t*>(p.frameScratch + 2 * Area(cells));
        ProjectionSide fwd{
            {}, {}, p.alpha, p.fwdVectors, TightView(p.projFwd, cells), TightView(p.frameScratch, cells), offers};
        ProjectionSide bck{{},
                           {},
                           FULL_WEIGHT - p.alpha,
                           p.bckVectors,
                           TightView(p.projBck, cells),
                           TightView(p.frameScratch + Area(cells), cells),
                           offers};
        for (int plane = 0; plane < 3; ++plane) {
            const Point<int> size = plane == 0 ? *p.frameSize : *p.frameSize / 2;
            fwd.A[plane] = bck.B[plane] = InteriorView(p.prevPlanes[plane], size, WIDE_BORDER);
            fwd.B[plane] = bck.A[plane] = InteriorView(p.nextPlanes[plane], size, WIDE_BORDER);
        }
        ComputeMotionProjectionNeonTemp(fwd, bck, p.nullSad);
    }
    return CAlgoBaseImpl::Process();
}
