/*
 * Decides from luma histograms whether a frame pair is indoor, and fills the estimator's pyramid
 * to suit. One node counts a frame's levels, the next folds the pair's difference into a running
 * average and raises the flags, and the last reads the flag to choose between level matching and a
 * plain copy. The flag must therefore be settled before the pyramid is made.
 */
#include "frcAlgorithm/engineering/indoor_detection.h"

#include "frcAlgorithm/common/cost_timer.h"
#include "frcAlgorithm/imglib/borders.h"

namespace {

constexpr int INDOOR_HIST_SAD = 180000;
constexpr int INDOOR_AVERAGE = 75000;
constexpr int AVERAGE_CAP = 77000;
constexpr int COUNTED_ROW_GRANULE = 64;

void MatchHistogram(const HistCorrectParams& p, size_t count)
{
    int32_t* const previous = p.matchTable;
    int32_t* const current = previous + LUMA_LEVELS;
    int32_t* const map = current + LUMA_LEVELS;
    AccumulateHistogram(p.prevHistogram, previous);
    AccumulateHistogram(p.currHistogram, current);
    BuildLevelMap(previous, current, map);
    ApplyLevelMap(map, p.srcFrame->Y.data, count, p.estLuma->data, (*p.estPyramid)[0].data);
}

}  // namespace

bool UpdateHistSadAverage(int histSad, int32_t& average)
{
    // An average of 70000 and a SAD of 120000 give 61250 + 15000 = 76250, which is an indoor pair.
    const int updated = average == 0 ? histSad : 7 * average / 8 + histSad / 8;
    // Only the stored value is capped; the test below sees the uncapped one. The cap keeps
    // recovery short: from 77000, a pair with a SAD of 0 gives 67375, already under the limit.
    average = std::min(updated, AVERAGE_CAP);
    return histSad > INDOOR_HIST_SAD || updated > INDOOR_AVERAGE;
}

int CHistogramNew::Process()
{
    const Stopwatch watch;
    const HistogramParams& p = mParams;
    constexpr size_t BYTES = LUMA_LEVELS * sizeof(int32_t);
    if (memset_s(p.histogram, BYTES, 0, BYTES) != 0) return FRC_FAIL(FRC_ERR_GENERAL, "memset_s is error!\n");
    const Point<int> size = p.useSmallPlane ? *p.smallSize : *p.planeSize;
    // This shortens one run of values rather than each row: a 100 x 10 plane counts its first 640
    // bytes.
    const int count = std::max(size.x / COUNTED_ROW_GRANULE, 0) * COUNTED_ROW_GRANULE * std::max(size.y, 0);
    ComputeLumaHistogram(p.useSmallPlane ? p.smallPlane : p.plane, count, p.histogram);
    LogAndPrintCost("HISTOGRAMNEW_", watch.Milliseconds());
    return CAlgoBaseImpl::Process();
}

int CHistohgamSAD::Process()
{
    const Stopwatch watch;
    const HistogramSadParams& p = mParams;
    *p.histSad = HistogramSad(p.prevHistogram, p.currHistogram);
    // The update stands first because || would skip it once the detection flag is 1, and the
    // average would stop following the pairs.
    if (UpdateHistSadAverage(*p.histSad, *p.histSadAverage) || *p.indoorDectionFlag == 1) *p.indoorFlag = 1;
    if (*p.indoorFlag) *p.indoorDectionFlag = 1;
    FRC_LOGI("[%d],*indoorFlag [%d],*indoorDectionFlag[%d]\n", __LINE__, *p.indoorFlag, *p.indoorDectionFlag);
    LogAndPrintCost("HISTOGRAMSAD_", watch.Milliseconds());
    return CAlgoBaseImpl::Process();
}

int CLocalHistogramDiff::Process()
{
    PrintCost("LOCALHISTOGRAMDIFF_", Stopwatch().Milliseconds());
    return CAlgoBaseImpl::Process();
}

int CHistCorrectDownSample::Process()
{
    {
        const CostTimer timer("HISTCORRECTDDOWNSAMPLE_");
        const HistCorrectParams& p = mParams;
        const size_t count = Area(*p.planeSize);
        // The estimator's copy is the pyramid's lowest level.
        int result = 0;
        // Both branches fill level 0, from which the other levels are then made.
        if (*p.indoorFlag) {
            MatchHistogram(p, count);
        } else {
            result = CopyElements(p.estLuma->data, p.srcFrame->Y.data, count) +
                     CopyElements((*p.estPyramid)[0].data, p.srcFrame->Y.data, count);
        }
        if (result != 0) return FRC_FAIL(FRC_ERR_GENERAL, "memcpy is error!\n");
        Downsample{p.downsampler, p.estPyramid, p.lineA, p.lineB}.Run();
    }
    return CAlgoBaseImpl::Process();
}
