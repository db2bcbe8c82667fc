#include "frcAlgorithm/engineering/refinement.h"

#include "frcAlgorithm/common/cost_timer.h"
#include "frcAlgorithm/engineering/cell_grid.h"
#include "frcAlgorithm/imglib/sad.h"
#include "libc_quell/src/bounded.h"

using namespace simd;

namespace {

constexpr int BLOCK = 2 * CELL_SIDE;
constexpr int PEAK_BITS = 6;  // a bin is 64 vector units wide

// A repeated candidate costs time but changes nothing, since the first of equal matches wins.
struct Candidates {
    void Add(MotionVector v) { vectors[count++] = v; }

    MotionVector vectors[9 + 4 * 2];
    int count = 0;
};

int BandOf(int column, int columns)
{
    return (column >= columns / 4) + (column >= columns / 2) + (column >= 3 * columns / 4);
}

// Only the winning bin is cleared, so the next peak may lie right beside it.
template <int MOST>
void TakePeaks(int32_t* histogram, int16_t (&peaks)[MOST], int& count)
{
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

    const int left = std::clamp(pos.x, 0, last.x);
    const I16x8 wanted = Splat<I16x8>(pos.x - left) + I16x8{0, 1, 2, 3, 4, 5, 6, 7};
    const U8x16 columns = Min(Narrow(wanted, wanted + 8), Splat<U8x16>(BLOCK - 1));
    for (int y = 0; y < BLOCK; ++y) {
        Store(tile + y * BLOCK,
              Shuffle(Load<U8x16>(&image.At(left, std::clamp(pos.y + y, 0, image.height - 1))), columns));
    }
    return {tile, BLOCK, BLOCK, BLOCK};
}

// A neighbour that is missing counts as the block itself, which matters to the order.
Candidates NeighbourVectors(const Matrix<const MotionVector>& field, Point<int> block)
{
    int32_t around[9];
    Candidates list;
    for (int n = 0; n < 9; ++n) {
        const Point<int> neighbour = block + Point<int>{n % 3 - 1, n / 3 - 1};
        const MotionVector v = field.At(FitsIn(neighbour, field.Size() - point(1)) ? neighbour : block);
        around[n] = Packed(v);
        bool isNew = true;
        for (int earlier = 0; earlier < n; ++earlier) isNew &= around[earlier] != around[n];
        list.vectors[list.count] = v;
        list.count += isNew;
    }
    return list;
}

}  // namespace

void CoarseVectorHistogramNew(const Matrix<const MotionVector>& blockVectors, BandPeaks* peaks, int32_t* histX,
                              int32_t* histY)
{
    for (int32_t* histograms : {histX, histY}) {
        if (memset_s(histograms, BAND_HISTOGRAM_BYTES, 0, BAND_HISTOGRAM_BYTES) != 0) {
            return FRC_LOGE("memset_s is error!\n");
        }
    }
    for (int y = 0; y < blockVectors.height; ++y) {
        for (int x = 0; x < blockVectors.width; ++x) {
            const MotionVector v = blockVectors.At(x, y);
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
        const I32x4 sad = NeonSad16x16Quarters(&job.A.At(pos), match.data, job.A.pitch, match.pitch);
        bestVector = sad < bestSad ? Splat<I32x4>(Packed(*v)) : bestVector;
        bestSad = Min(sad, bestSad);
    }
    const int pitch = job.A.width / CELL_SIDE;
    const int first = pos.y / CELL_SIDE * pitch + pos.x / CELL_SIDE;
    StoreLow(job.cellVectors + first, bestVector);
    StoreHigh(job.cellVectors + first + pitch, bestVector);
    const auto sadPairs = As<I32x4>(Narrow(bestSad, bestSad));
    Store(job.cellSad + first, sadPairs[0]);
    Store(job.cellSad + first + pitch, sadPairs[1]);
}

void RefineBlock(const Refinement& job, const BandPeaks* peaks)
{
    for (int y = 0; y < job.blockVectors.height; ++y) {
        for (int x = 0; x < job.blockVectors.width; ++x) {
            const Point<int> pos{x * BLOCK, y * BLOCK};
            PrefetchRows<BLOCK, BLOCK>(&job.A.At(pos), job.A.pitch, BLOCK, x);
            PrefetchRows<BLOCK, BLOCK>(&job.B.At(pos), job.B.pitch, 2 * BLOCK, x);
            Candidates list = NeighbourVectors(job.blockVectors, {x, y});
            const BandPeaks& band = peaks[BandOf(x, job.blockVectors.width)];
            for (int k = 0; k < band.yPeakCount; ++k) {
                for (int l = 0; l < band.xPeakCount; ++l) {
                    list.Add(MotionVector{band.xPeaks[l], band.yPeaks[k]} * (1 << PEAK_BITS));
                }
            }
            BlockCandidateSad(job, list.vectors, list.count, pos);
        }
    }
}

void RefineBlockWithHistogram(const Refinement& job, int32_t* histX, int32_t* histY)
{
    BandPeaks peaks[BANDS] = {};
    Stopwatch watch;
    CoarseVectorHistogramNew(job.blockVectors, peaks, histX, histY);
    PrintCost("coarseVectorHistogram_", watch.Lap());
    RefineBlock(job, peaks);
    PrintCost("refineBlock_", watch.Lap());
}

void RefineBlockLocal(const Refinement& job)
{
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
