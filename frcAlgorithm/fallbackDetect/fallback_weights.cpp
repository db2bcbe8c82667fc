/*
 * Turns vector errors into one crossfade weight per cell, and the mean of those weights. Each cell
 * takes the largest error found at either end of its forward and backward vectors; that map is
 * smoothed, and what exceeds HARMLESS_ERROR becomes the weight. The node syncs the cache last, so
 * that the GPU sees the finished map and its border.
 */
#include "frcAlgorithm/fallbackDetect/fallback_weights.h"

#include "frcAlgorithm/common/cost_timer.h"
#include "frcAlgorithm/engineering/grid_sampling.h"
#include "frcAlgorithm/imglib/smoothing.h"

using namespace simd;

namespace {

constexpr int HARMLESS_ERROR = 64;  // four pixels; each unit beyond is a 256th of crossfade

// Returns the sum of the weights.
int ErrorsToWeights(const uint16_t* errors, Matrix<uint16_t> weights)
{
    int sum = 0;
    for (int y = 0; y < weights.height; ++y, errors += weights.width) {
        uint16_t* const row = weights.Row(y);
        // Errors up to 64 give 0, an error of 100 gives 36, and 320 or more gives the full 256.
        for (int x = 0; x < weights.width; ++x) sum += row[x] = std::clamp(errors[x] - HARMLESS_ERROR, 0, FULL_WEIGHT);
    }
    return sum;
}

}  // namespace

void SampleProjectedMax(uint16_t* out, const MotionVector* vectors, const uint16_t* mapA, const uint16_t* mapB,
                        Point<int> cells, int sizeBits, int phase)
{
    ForEachQuad(cells, [=](Point<int> cell, int index) {
        const VectorEnds ends(LoadQuad(vectors + index), phase);
        const I16x8 atSource = SampleBilinear<Border::MIRROR>(TightView(mapA, cells), cell, ends.source, sizeBits);
        const I16x8 atDestination =
            SampleBilinear<Border::MIRROR>(TightView(mapB, cells), cell, ends.destination, sizeBits);
        StoreMapQuad(out + index, As<I32x4>(Max(atSource, atDestination)));
    });
}

void SmoothMap5x5(const uint16_t* src, uint16_t* dst, int32_t* tmp, Point<int> cells)
{
    SmoothBinomial(src, dst, tmp, cells);
}

bool FallbackDilatorInnerNew(const FallbackParams& p)
{
    const Point<int> cells = *p.finesize;
    const int count = Area(cells);
    const int sizeBits = CeilLog2(*p.cellSize);
    uint16_t* const errors = p.frameScratch;
    uint16_t* const backward = errors + count;
    SampleProjectedMax(errors, p.fwdVectors, p.fwdError, p.bckError, cells, sizeBits, p.alpha);
    // A backward vector starts in the other frame, so the maps change places and the phase counts
    // from the other end: 64 becomes 192.
    SampleProjectedMax(backward, p.bckVectors, p.bckError, p.fwdError, cells, sizeBits, FULL_WEIGHT - p.alpha);
    for (int i = 0; i < count; ++i) errors[i] = std::max(errors[i], backward[i]);
    // The work buffer needs 32 bits per cell, which takes up the third and fourth maps of the
    // scratch.
    SmoothMap5x5(errors, errors, reinterpret_cast<int32_t*>(backward + count), cells);

    const Matrix<uint16_t> weights = InteriorView(p.fallbackWeight, cells, 1);
    // Only interior cells enter the sum, so the border does not distort the mean.
    const int sum = ErrorsToWeights(errors, weights);
    if (FillBorder<Border::REPLICATE>(weights, 1) != 0) return FRC_FAIL(false, "memcpt error!\n");
    *p.fallbackMean = static_cast<int16_t>((2 * sum + count) / (2 * count));
    return true;
}

int CSimplePrpcesserNew::Process()
{
    {
        const CostTimer timer("SIMPLEPROCESSERNEW_");
        if (!FallbackDilatorInnerNew(mParams)) return FRC_ERR_GENERAL;
        SyncCache(mParams.fallbackWeight, CACHE_SYNC_AFTER_CPU_WRITE);
    }
    return CAlgoBaseImpl::Process();
}
