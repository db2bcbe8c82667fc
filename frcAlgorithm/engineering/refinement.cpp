/*
 * Splits the motion of each 16x16 block into one vector per 8x8 cell by trying a short list of
 * candidates and keeping, cell by cell, the one with the lowest SAD. The list holds the vectors of
 * the 3x3 blocks around it and, unless the indoor flag is set, combinations of the most frequent
 * coarse components in its vertical band. The histograms must therefore be complete before the
 * first block is refined. Refining a block reads the block field but writes only that block's
 * cells, so the order of blocks does not affect the result.
 */
#include "frcAlgorithm/engineering/refinement.h"

#include "frcAlgorithm/common/cost_timer.h"
#include "frcAlgorithm/engineering/cell_grid.h"
#include "frcAlgorithm/imglib/sad.h"
#include "libc_quell/src/bounded.h"

using namespace simd;

namespace {

constexpr int BLOCK = 2 * CELL_SIDE;
constexpr int PEAK_BITS = 6;  // a bin is 64 vector units wide

constexpr int MOST_PEAKS = 4 * 2;  // the combinations of a band's peaks

// A repeated candidate costs time but changes nothing, since the first of equal matches wins.
struct Candidates {
    void Add(MotionVector v) { vectors[count++] = v; }

    // Appends the first MOST_PEAKS slots of `more`, of which `more.count` are used.
    void Append(const Candidates& more)
    {
        // Both stores together copy eight vectors whatever `more.count` is. This list may thus
        // hold at most 9 before the call: 9 + 8 fills `vectors` exactly.
        Store(vectors + count, Load<U8x16>(more.vectors));
        Store(vectors + count + MOST_PEAKS / 2, Load<U8x16>(more.vectors + MOST_PEAKS / 2));
        count += more.count;
    }

    MotionVector vectors[9 + MOST_PEAKS];
    int count = 0;
};

int BandOf(int column, int columns)
{
    // With 10 columns the limits are 2, 5 and 7, so the bands take columns 0-1, 2-4, 5-6 and 7-9.
    return (column >= columns / 4) + (column >= columns / 2) + (column >= 3 * columns / 4);
}

// Only the winning bin is cleared, so the next peak may lie right beside it.
template <int MOST>
void TakePeaks(int32_t* histogram, int16_t (&peaks)[MOST], int& count)
{
    // Goes on from the `count` passed in and ends when the slots are full or the search returns a
    // negative bin.
    for (int bin; count < MOST && (bin = FindSmoothedPeak(histogram, -1)) >= 0;) {
        peaks[count++] = static_cast<int16_t>(bin - ZERO_BIN);
        histogram[bin] = 0;
    }
}

// The block of `image` at `pos`. One that reaches outside is put together in `tile`.
Matrix<const uint8_t> ClampedBlock(const Matrix<const uint8_t>& image, Point<int> pos, uint8_t (&tile)[BLOCK * BLOCK])
{
    const Point<int> last = image.Size() - point(BLOCK);
    if (FitsIn(pos, last)) return {&image.At(pos), image.pitch, BLOCK, BLOCK};

    // The load starts where 16 bytes lie inside the row, and the shuffle repeats the edge. At
    // pos.x = -3, `left` is 0 and the wanted columns -3..12 become 0, 0, 0, 0, 1..12. In an image
    // 64 wide, pos.x = 52 gives `left` = 48 and columns 4..19, held at 15. The image must be at
    // least a block wide, or the clamp has no valid range.
    const int left = std::clamp(pos.x, 0, last.x);
    const I16x8 wanted = Splat<I16x8>(pos.x - left) + I16x8{0, 1, 2, 3, 4, 5, 6, 7};
    const U8x16 columns = Min(Narrow(wanted, wanted + 8), Splat<U8x16>(BLOCK - 1));
    for (int y = 0; y < BLOCK; ++y) {
        Store(tile + y * BLOCK,
              Shuffle(Load<U8x16>(&image.At(left, std::clamp(pos.y + y, 0, image.height - 1))), columns));
    }
    // This view points into the caller's `tile`, so it must not outlive it.
    return {tile, BLOCK, BLOCK, BLOCK};
}

// A neighbour that is missing counts as the block itself, which matters to the order.
Candidates NeighbourVectors(const Matrix<const MotionVector>& field, Point<int> block)
{
    const MotionVector* centre = &field.At(block);
    const bool columnFits[3] = {block.x > 0, true, block.x < field.width - 1};
    const bool rowFits[3] = {block.y > 0, true, block.y < field.height - 1};
    int32_t around[9];
#pragma GCC unroll 9
    // Row by row from the upper left, with the block itself at n = 4. For block (0, 0) the first
    // four slots all hold its own vector, which then wins ties against those to the right and
    // below.
    for (int n = 0; n < 9; ++n) {
        const int offset = (n / 3 - 1) * field.pitch + n % 3 - 1;
        around[n] = Packed(centre[rowFits[n / 3] && columnFits[n % 3] ? offset : 0]);
    }
    // Which of the first four, the next four and the last repeat an earlier one.
    const I32x4 low{around[0], around[1], around[2], around[3]};
    const I32x4 high{around[4], around[5], around[6], around[7]};
    const I32x4 last = Splat<I32x4>(around[8]);
    I32x4 lowRepeats{}, highRepeats{};
#pragma GCC unroll 4
    for (int n = 0; n < 4; ++n) {
        // Masks out a lane's match with itself and with lanes before n, so the first of equal
        // vectors stays.
        const I32x4 later = I32x4{0, 1, 2, 3} > n;
        lowRepeats |= (low == Splat<I32x4>(around[n])) & later;
        highRepeats |= (high == Splat<I32x4>(around[n])) | ((high == Splat<I32x4>(around[n + 4])) & later);
    }
    const unsigned repeats = Bits(lowRepeats) | Bits(highRepeats) << 4 | Any((last == low) | (last == high)) << 8;
    Candidates list;
#pragma GCC unroll 9
    for (int n = 0; n < 9; ++n) {
        // Writes every time but moves on only past a new vector, so the next one overwrites a
        // repeat without a branch. Slot 0 is never a repeat, so the list is never empty.
        list.vectors[list.count] = As<MotionVector>(around[n]);
        list.count += ~repeats >> n & 1;
    }
    return list;
}

}  // namespace

void CoarseVectorHistogramNew(const Matrix<const MotionVector>& blockVectors, BandPeaks* peaks, int32_t* histX,
                              int32_t* histY)
{
    for (int32_t* histograms : {histX, histY}) {
        if (memset_s(histograms, BAND_HISTOGRAM_BYTES, 0, BAND_HISTOGRAM_BYTES) != 0) {
            // The peak counts stay as they were: zero when called from RefineBlockWithHistogram,
            // which then refines from the neighbours alone.
            return FRC_LOGE("memset_s is error!\n");
        }
    }
    for (int y = 0; y < blockVectors.height; ++y) {
        for (int x = 0; x < blockVectors.width; ++x) {
            const MotionVector v = blockVectors.At(x, y);
            // The shift rounds down below zero too: (130, -10) goes 2 bins above and 1 bin below
            // ZERO_BIN. If either component has no bin, neither is counted.
            const Point<int> bin{ZERO_BIN + (v.x >> PEAK_BITS), ZERO_BIN + (v.y >> PEAK_BITS)};
            if (!FitsIn(bin, point(VECTOR_BINS - 1))) continue;
            const int bandStart = BandOf(x, blockVectors.width) * VECTOR_BINS;
            ++histX[bandStart + bin.x];
            ++histY[bandStart + bin.y];
        }
    }
    for (int band = 0; band < BANDS; ++band) {
        TakePeaks(histX + band * VECTOR_BINS, peaks[band].xPeaks, peaks[band].xPeakCount);
        TakePeaks(histY + band * VECTOR_BINS, peaks[band].yPeaks, peaks[band].yPeakCount);
    }
}

void BlockCandidateSad(const Refinement& job, const MotionVector* candidates, int count, Point<int> pos)
{
    const auto nearestPixel = [](int v) { return (v + SUBPIXELS / 2) >> SUBPIXEL_BITS; };
    auto bestSad = Splat<I32x4>(INT32_MAX);
    I32x4 bestVector{};
    for (const MotionVector* v = candidates; v < candidates + count; ++v) {
        uint8_t tile[BLOCK * BLOCK];
        const Matrix<const uint8_t> match =
            ClampedBlock(job.B, pos + Point<int>{nearestPixel(v->x), nearestPixel(v->y)}, tile);
        // The match first: the block's own rows, kept aside for every candidate, are then read where they are kept.
        const I32x4 sad = NeonSad16x16Quarters(match.data, &job.A.At(pos), match.pitch, job.A.pitch);
        // Each lane is one cell and chooses alone. The strict comparison keeps the earlier
        // candidate on a tie, and it must run before the next line lowers `bestSad`.
        bestVector = sad < bestSad ? Splat<I32x4>(Packed(*v)) : bestVector;
        bestSad = Min(sad, bestSad);
    }
    const int pitch = job.A.width / CELL_SIDE;
    // The outputs are tight rows of cells: for a width of 64 and pos (32, 16), `first` is 2 * 8 +
    // 4 = 20, and the lower two cells start at 28.
    const int first = pos.y / CELL_SIDE * pitch + pos.x / CELL_SIDE;
    StoreLow(job.cellVectors + first, bestVector);
    StoreHigh(job.cellVectors + first + pitch, bestVector);
    // A cell's SAD is at most 64 * 255 = 16320, so it fits 16 bits. Each 32-bit lane then carries
    // two cells, the upper pair in lane 0 and the lower in lane 1.
    const auto sadPairs = As<I32x4>(Narrow(bestSad, bestSad));
    Store(job.cellSad + first, sadPairs[0]);
    Store(job.cellSad + first + pitch, sadPairs[1]);
}

void RefineBlock(const Refinement& job, const BandPeaks* peaks)
{
    // Every block of a band tries the same combinations of peaks.
    Candidates bandPeaks[BANDS] = {};
    for (int band = 0; band < BANDS; ++band) {
        for (int k = 0; k < peaks[band].yPeakCount; ++k) {
            for (int l = 0; l < peaks[band].xPeakCount; ++l) {
                // Back to vector units: a peak of 2 becomes 128, one of -1 becomes -64.
                bandPeaks[band].Add(MotionVector{peaks[band].xPeaks[l], peaks[band].yPeaks[k]} * (1 << PEAK_BITS));
            }
        }
    }
    for (int y = 0; y < job.blockVectors.height; ++y) {
        for (int x = 0; x < job.blockVectors.width; ++x) {
            const Point<int> pos{x * BLOCK, y * BLOCK};
            PrefetchRows<BLOCK, BLOCK>(&job.A.At(pos), job.A.pitch, BLOCK, x);
            PrefetchRows<BLOCK, BLOCK>(&job.B.At(pos), job.B.pitch, 2 * BLOCK, x);
            Candidates list = NeighbourVectors(job.blockVectors, {x, y});
            list.Append(bandPeaks[BandOf(x, job.blockVectors.width)]);
            BlockCandidateSad(job, list.vectors, list.count, pos);
        }
    }
}

void RefineBlockWithHistogram(const Refinement& job, int32_t* histX, int32_t* histY)
{
    // Must start zeroed, because TakePeaks appends after the counts it finds.
    BandPeaks peaks[BANDS] = {};
    Stopwatch watch;
    CoarseVectorHistogramNew(job.blockVectors, peaks, histX, histY);
    PrintCost("coarseVectorHistogram_", watch.Lap());
    RefineBlock(job, peaks);
    PrintCost("refineBlock_", watch.Lap());
}

void RefineBlockLocal(const Refinement& job)
{
    // With zero counts Append still copies its slots but adds no candidates.
    const BandPeaks none[BANDS] = {};
    RefineBlock(job, none);
}

int CRefinerWarp::Process()
{
    const RefinerParams& p = mParams;
    FRC_CHECK(GetSizeBits(p.blockField.blockSize.x) == CELL_BITS + 1 && p.pairView.cellSize.x == CELL_SIDE);
    {
        const CostTimer timer("ReferenceRefiner_process");
        const Refinement job{p.imageA.ReadOnly(), p.imageB.ReadOnly(), p.blockField.vectors.ReadOnly(),
                             p.cellField->data, p.cellSad};
        if (*p.indoorFlag) {
            RefineBlockLocal(job);
        } else {
            RefineBlockWithHistogram(job, p.histX, p.histY);
        }
    }
    return CAlgoBaseImpl::Process();
}
