#include "frcAlgorithm/engineering/projection.h"

#include "frcAlgorithm/common/cost_timer.h"
#include "frcAlgorithm/engineering/plane_borders.h"
#include "frcAlgorithm/imglib/blend.h"
#include "frcAlgorithm/imglib/borders.h"
#include "frcAlgorithm/imglib/sad.h"

namespace {

// `share` 256ths of a vector, in whole pixels.
Point<int> Travel(MotionVector v, int share)
{
    return {Weighted(v.x, share) >> SUBPIXEL_BITS, Weighted(v.y, share) >> SUBPIXEL_BITS};
}

// From a place in the interpolated frame to a vector's ends, no further than the wide copies reach.
struct EndOffsets {
    EndOffsets(MotionVector v, int phase)
        : toA(-Limited(Travel(v, phase))), toB(Limited(Travel(v, FULL_WEIGHT - phase)))
    {}

    static Point<int> Limited(Point<int> p)
    {
        constexpr Point<int> LIMIT = MAX_DISPLACEMENT;
        return {std::clamp(p.x, -LIMIT.x, LIMIT.x), std::clamp(p.y, -LIMIT.y, LIMIT.y)};
    }

    Point<int> toA;
    Point<int> toB;
};

// Calls body(vector, first, end) for each run of equal vectors in a row.
template <class Body>
void ForEachRun(const MotionVector* row, int width, Body body)
{
    for (int first = 0, end = 0; first < width; first = end) {
        const MotionVector v = row[first];
        while (end < width && Packed(row[end]) == Packed(v)) ++end;
        body(v, first, end);
    }
}

// Offers `v` to the cell and its right neighbour. Cells that took it before have measured it already.
void OfferToPair(const ProjectionSide& side, MotionVector v, const EndOffsets& ends, Point<int> cell)
{
    MotionVector* const vectors = &side.outVectors.At(cell);
    uint16_t* const sads = &side.sadMap.At(cell);
    const auto holds = [&](int i) { return Packed(vectors[i]) == Packed(v) && sads[i] != UNREACHED; };
    if (holds(0) && holds(1)) return;

    const Point<int> pos = cell * CELL_SIDE;
    const ptrdiff_t pitch = side.A[0].pitch;
    const simd::SadSum sum =
        Sad16Wide<CELL_SIDE>(&side.A[0].At(pos + ends.toA), &side.B[0].At(pos + ends.toB), pitch, pitch);
    for (const auto& [i, sad] : {std::pair{0, sum.Low()}, {1, sum.High()}}) {
        if (sad >= sads[i]) continue;
        sads[i] = static_cast<uint16_t>(sad);
        vectors[i] = v;
    }
}

void FillFromOtherSide(const ProjectionSide& side, const ProjectionSide& other)
{
    for (int y = 0; y < side.sadMap.height; ++y) {
        for (int x = 0; x < side.sadMap.width; ++x) {
            if (side.sadMap.At(x, y) != UNREACHED) continue;
            const MotionVector v = side.outVectors.At(x, y) = -other.outVectors.At(x, y);
            const EndOffsets ends(v, side.phase);
            const Point<int> pos{x * CELL_SIDE, y * CELL_SIDE};
            side.sadMap.At(x, y) =
                NeonSad8x8(&side.A[0].At(pos + ends.toA), &side.B[0].At(pos + ends.toB), side.A[0].pitch);
        }
    }
}

int ChromaSad(const ProjectionSide& side, const EndOffsets& ends, Point<int> cell)
{
    const Point<int> inA = (cell * CELL_SIDE + ends.toA) / 2;
    const Point<int> inB = (cell * CELL_SIDE + ends.toB) / 2;
    const int pitch = side.A[1].pitch;
    return Sad4x4(&side.A[1].At(inA), &side.B[1].At(inB), pitch) +
           Sad4x4(&side.A[2].At(inA), &side.B[2].At(inB), pitch);
}

}  // namespace

// A run of equal vectors lands on a run of cells, each of which need measure it only once.
void GetBestVectorNeon(const ProjectionSide& side)
{
    const Point<int> cells = side.outVectors.Size();
    for (int y = 0; y < cells.y; ++y) {
        ForEachRun(side.srcVectors + y * cells.x, cells.x, [&](MotionVector v, int first, int end) {
            const Point<int> travel = Travel(v, side.phase);
            const int top = (y * CELL_SIDE + travel.y) / CELL_SIDE;
            const int left = std::max((first * CELL_SIDE + travel.x) / CELL_SIDE, 0);
            const int lastLeft = std::min(((end - 1) * CELL_SIDE + travel.x) / CELL_SIDE, cells.x - 2);
            if (top < 0 || top > cells.y - 2 || left > lastLeft) return;

            const EndOffsets ends(v, side.phase);
            for (const int row : {top, top + 1}) {
                simd::ForEachGroup<2>(lastLeft + 2 - left, [&](int x) { OfferToPair(side, v, ends, {left + x, row}); });
            }
        });
    }
}

void ProcessSpacialRegionNeon(const ProjectionSide& fwd, const ProjectionSide& bck)
{
    FillFromOtherSide(bck, fwd);
    FillFromOtherSide(fwd, bck);
}

void CompareNullVectorNeon(const ProjectionSide& side, const uint16_t* nullSad)
{
    const Point<int> cells = side.outVectors.Size();
    for (int y = 0; y < cells.y; ++y) {
        MotionVector* const row = side.outVectors.Row(y);
        ForEachRun(row, cells.x, [&](MotionVector v, int first, int end) {
            if (v == nullVector) return;
            const EndOffsets ends(v, side.phase);
            for (int x = first; x < end; ++x) {
                if (nullSad[y * cells.x + x] < side.sadMap.At(x, y) + 2 * ChromaSad(side, ends, {x, y}))
                    row[x] = nullVector;
            }
        });
    }
}

int ComputeMotionProjectionNeonTemp(const ProjectionSide& fwd, const ProjectionSide& bck, const uint16_t* nullSad)
{
    for (const Matrix<uint16_t>& map : {fwd.sadMap, bck.sadMap}) {
        const size_t bytes = Area(map.Size()) * sizeof(uint16_t);
        if (memset_s(map.data, bytes, UNREACHED, bytes) != 0) return FRC_FAIL(FRC_ERR_GENERAL, "memset error!\n");
    }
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
    return FRC_OK;
}

int CBilateralMotionProjectionNew::Process()
{
    const ProjectionParams& p = mParams;
    FRC_CHECK(GetSizeBits(p.cellSize.x) == CELL_BITS);
    SyncCache(p.nullSad, CACHE_SYNC_AFTER_GPU_WRITE);
    {
        const CostTimer timer("computeMotionProjectionNeonTemp_");
        const Point<int> cells = *p.finesize;
        if (CopyElements(p.projFwd, p.fwdVectors, Area(cells)) + CopyElements(p.projBck, p.bckVectors, Area(cells)) !=
            0) {
            return FRC_FAIL(FRC_ERR_GENERAL, "memcpy is error!\n");
        }
        ProjectionSide fwd{
            {}, {}, p.alpha, p.fwdVectors, TightView(p.projFwd, cells), TightView(p.frameScratch, cells)};
        ProjectionSide bck{{},
                           {},
                           FULL_WEIGHT - p.alpha,
                           p.bckVectors,
                           TightView(p.projBck, cells),
                           TightView(p.frameScratch + Area(cells), cells)};
        for (int plane = 0; plane < 3; ++plane) {
            const Point<int> size = plane == 0 ? *p.frameSize : *p.frameSize / 2;
            fwd.A[plane] = bck.B[plane] = InteriorView(p.prevPlanes[plane], size, WIDE_BORDER);
            fwd.B[plane] = bck.A[plane] = InteriorView(p.nextPlanes[plane], size, WIDE_BORDER);
        }
        if (const int failure = ComputeMotionProjectionNeonTemp(fwd, bck, p.nullSad)) return failure;
    }
    return CAlgoBaseImpl::Process();
}
