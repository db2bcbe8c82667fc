/*
 * Watches one square window of successive luma planes and reports motion when the change between
 * frames exceeds what a learning phase has seen. The frame count drives it: frame 1 gives a
 * histogram, frame 2 chooses indoor or outdoor mode and leaves a reference window, and later
 * frames are measured against that reference, first to learn and then to decide. The detector
 * state and the windows in `work` persist between calls, as do frameCount and the two plane
 * histograms, which the frame interpolation uses as well.
 */
#include "frcAlgorithm/engine/motion_detection.h"

#include <numeric>

#include "frcAlgorithm/engine/engine.h"
#include "frcAlgorithm/imglib/borders.h"
#include "frcAlgorithm/imglib/edges.h"
#include "frcAlgorithm/imglib/histogram.h"

namespace {

constexpr const char* DETECTION = "MotionDetection";

constexpr int WINDOW_SIDE = MotionDetectorState::detectWindowSize;
constexpr int WINDOW_AREA = Area(point(WINDOW_SIDE));
constexpr int FIRST_LEARNING_FRAME = 3;
constexpr int LAST_LEARNING_FRAME = FIRST_LEARNING_FRAME + LEARNING_FRAMES - 1;

// Above this the light is taken to flicker.
constexpr int INDOOR_HIST_SAD = 75000;

// Outdoors; the percentages are of maxResult.
constexpr int MIN_SAMPLE_DIFF = 10;
constexpr int OUTLIER_FACTOR = 4;
constexpr int CALM_MAX_RESULT = 15000;
constexpr int CALM_PERCENT = 900;
constexpr int CALM_NOISE_METRIC = 1000;
constexpr int BUSY_PERCENT = 240;
constexpr int JUMP_MAX_RESULT = 500000;
constexpr int JUMP_HEIGHT = 200000;

// Indoors; the percentages are of the mean absolute deviation.
constexpr int DIFF_SUSPECT_PERCENT = 6100;
constexpr int DIFF_CONFIRM_PERCENT = 600;
constexpr int DIFF_MAD_IF_ZERO = 10;
constexpr int FEW_EDGES = 300;
constexpr int FEW_EDGES_PERCENT = 1000;
constexpr int MANY_EDGES_PERCENT = 600;

// 64 bits keep part * 100 from overflowing for an int argument. A zero `whole` gives 0, which no
// threshold here counts as suspect.
int64_t Percent(int64_t part, int whole)
{
    return whole == 0 ? 0 : part * 100 / whole;
}

// True when a frame confirms the suspicion that the one before it left in `flag`.
bool StepHysteresis(uint8_t& flag, bool suspect, bool confirms)
{
    // Worked out before the next line replaces the flag. A suspect frame only sets it; a
    // confirming one after that returns true and keeps it set, so continuing motion can be
    // reported again.
    const bool motion = flag && confirms;
    flag = flag ? confirms : suspect;
    return motion;
}

// Differences below `threshold` count nothing.
int ThresholdedAbsDiffSum(const uint32_t* a, const uint32_t* b, int threshold)
{
    int sum = 0;
    for (int i = 0; i < WINDOW_AREA; ++i) {
        const int difference = std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
        // A difference that reaches the threshold counts in full: with 10, a difference of 9 adds
        // nothing and one of 10 adds 10. With 0, every difference counts.
        sum += difference >= threshold ? difference : 0;
    }
    return sum;
}

int MaxOfTen(const MetricWindow& values)
{
    return *std::max_element(values.begin(), values.end());
}

void Append(MetricWindow& window, int value)
{
    std::rotate(window.begin(), window.begin() + 1, window.end());
    window.back() = value;
}

void ComputeBaseline(const MetricWindow& window, int32_t& mean, int32_t& mad)
{
    // Both divisions drop the fraction. A window split evenly between 10 and 20 gives a mean of 15
    // and a mean absolute deviation of 5.
    mean = std::accumulate(window.begin(), window.end(), 0) / LEARNING_FRAMES;
    const auto addDeviation = [mean](int sum, int value) { return sum + std::abs(value - mean); };
    mad = std::accumulate(window.begin(), window.end(), 0, addDeviation) / LEARNING_FRAMES;
}

void ComputeBaselines(MotionDetectorState& state)
{
    ComputeBaseline(state.diffWindow, state.diffMean, state.diffMad);
    ComputeBaseline(state.edgeWindow, state.edgeMean, state.edgeMad);
}

void LearnIndoors(MotionDetectorState& state, int frame, int diff, int edge)
{
    state.learnDiff[frame - FIRST_LEARNING_FRAME] = diff;
    state.learnEdge[frame - FIRST_LEARNING_FRAME] = edge;
    if (frame != LAST_LEARNING_FRAME) return;
    state.diffWindow = state.learnDiff;
    state.edgeWindow = state.learnEdge;
    ComputeBaselines(state);
}

// The baselines follow a scene that calms down, never one that livens up.
void TrackBaselines(MotionDetectorState& state, int diff, int edge)
{
    Append(state.diffWindow, diff);
    Append(state.edgeWindow, edge);
    // The whole window must lie below half its mean: with a mean of 1000, a single value of 500 is
    // enough to disqualify it. If either window qualifies, both baselines are renewed.
    if (MaxOfTen(state.diffWindow) < state.diffMean / 2 || MaxOfTen(state.edgeWindow) < state.edgeMean / 2) {
        ComputeBaselines(state);
    }
}

void CountPlane(const Matrix<const uint8_t>& plane, int32_t* histogram)
{
    // ComputeLumaHistogram adds to the counts it finds, as GetCumulativeHistogram relies on, so
    // they must start at zero.
    std::fill_n(histogram, LUMA_LEVELS, 0);
    ComputeLumaHistogram(plane.data, static_cast<size_t>(plane.width) * plane.height, histogram);
}

void CopyWindow(const Matrix<const uint8_t>& plane, Point<int> corner, uint32_t* window)
{
    for (int y = 0; y < WINDOW_SIDE; ++y) {
        std::copy_n(&plane.At(corner.x, corner.y + y), WINDOW_SIDE, window + y * WINDOW_SIDE);
    }
}

int CheckCopied(int error, Caller caller = {})
{
    return error == 0 ? FRC_OK : FRC_FAIL_FOR(caller, FRC_ERR_STATE, "memcpy_s failed, err = %d\n", error);
}

}  // namespace

int ComputeMaxResult(MetricWindow& values)
{
    // Sorting reorders the caller's array. With a second value of 10, a largest of 39 gives the
    // quotient 3 and is kept, while 40 gives 4 and the result is 10. A second value of 0 yields 1,
    // because a maximum of 0 would make Percent answer 0 for every metric.
    std::sort(values.begin(), values.end());
    const int largest = values.back();
    const int second = values[LEARNING_FRAMES - 2];
    if (second == 0) return 1;
    return largest / second < OUTLIER_FACTOR ? largest : second;
}

int Engine::MotionDetection(int32_t x, int32_t y, const uint8_t* luma, int32_t frameWidth, int32_t frameHeight,
                            int32_t* result)
{
    const Mutex::Autolock lock(&engineMutex);
    FRC_LOGI("enter %s(). inputFrame: %p, [X, Y]: [%d, %d]", __func__, static_cast<const void*>(luma), x, y);
    const int32_t countBefore = frameCount;
    // Other methods reset frameCount too, so a value that differs from the one left here means a
    // broken sequence, and counting begins again at 1. The same happens at INT32_MAX, where the
    // increment would overflow.
    const bool sequenceGoesOn = frameCount == detector.sequenceLength && frameCount < INT32_MAX;
    frameCount = sequenceGoesOn ? frameCount + 1 : 1;
    FRC_LOGI("%s(), frameCount: %d", __func__, frameCount);
    FRC_LOGI("%s(), frameWidth: %d,frameHeight: %d", __func__, frameWidth, frameHeight);

    detector.frameMissed = DetectInFrame(TightView(luma, {frameWidth, frameHeight}), {x, y}, result) != FRC_OK;
    if (detector.frameMissed) {
        // Say frame 8 is missed: the count goes back to 7, the next call makes it 8, and
        // ResumeDetection takes it back to 7, so the frame after that is measured as number 8.
        frameCount = countBefore;
        return FRC_OK;
    }
    // After motion both the count and sequenceLength become 0, so the next frame is number 1 and
    // the mode is chosen afresh.
    if (frameCount >= FIRST_LEARNING_FRAME && *result != 0) ResetFrameNo();
    detector.sequenceLength = frameCount;
    return FRC_OK;
}

int Engine::DetectInFrame(const Matrix<const uint8_t>& plane, Point<int> corner, int32_t* result)
{
    FRC_CHECK_IN(DETECTION, work && AllSet(work->refWindow, work->curWindow, work->refCumHist, work->curCumHist));
    FRC_CHECK_IN(DETECTION, plane.data && result);
    FRC_CHECK_IN(DETECTION, FitsIn(point(WINDOW_SIDE), plane.Size()));
    // The size test above keeps the upper bound from falling below 0, where std::clamp would have
    // no defined result.
    corner.x = std::clamp(corner.x, 0, plane.width - WINDOW_SIDE);
    corner.y = std::clamp(corner.y, 0, plane.height - WINDOW_SIDE);

    if (frameCount == 1) {
        detector.indoorMode = detector.diffHysteresis = 0;
        detector.diffMean = detector.diffMad = 0;
        CountPlane(plane, prevHistogram);
        return FRC_OK;
    }
    if (frameCount == 2) return ChooseDetectionMode(plane, corner);
    if (detector.frameMissed) return ResumeDetection(plane, corner);
    CopyWindow(plane, corner, work->curWindow);
    return detector.indoorMode ? CorrectAndDetect(result) : OutdoorDetection(work->refWindow, work->curWindow, result);
}

int Engine::ChooseDetectionMode(const Matrix<const uint8_t>& plane, Point<int> corner)
{
    CountPlane(plane, currHistogram);
    const int sum = HistogramSad(prevHistogram, currHistogram);
    FRC_LOG_FOR(Caller(DETECTION), LEVEL_INFO, "No: %d, sum: %d", frameCount, sum);
    detector.indoorMode = sum > INDOOR_HIST_SAD;
    const Point<int> last = corner + point(WINDOW_SIDE - 1);
    FRC_LOG_FOR(Caller(DETECTION), LEVEL_INFO, "Ymin:%d,ymax:%d.Xmax:%d,xmin:%d\n", corner.y, last.y, last.x, corner.x);
    return TakeReferenceWindow(plane, corner);
}

// The change across a gap is that of several frames and would pass for motion, so the frame after one is neither
// measured nor counted.
int Engine::ResumeDetection(const Matrix<const uint8_t>& plane, Point<int> corner)
{
    --frameCount;
    detector.diffHysteresis = detector.edgeHysteresis = 0;
    return TakeReferenceWindow(plane, corner);
}

int Engine::TakeReferenceWindow(const Matrix<const uint8_t>& plane, Point<int> corner)
{
    CopyWindow(plane, corner, work->refWindow);
    // Indoors the reference needs its cumulative histogram as well, because CorrectAndDetect fits
    // the levels of the next window to it.
    return detector.indoorMode ? GetCumulativeHistogram(work->refWindow, work->refCumHist) : FRC_OK;
}

int Engine::OutdoorDetection(uint32_t* ref, const uint32_t* cur, int32_t* result)
{
    const int metric = ThresholdedAbsDiffSum(ref, cur, MIN_SAMPLE_DIFF);
    // Replaced straight after measuring, in the learning phase too, so the metric is the change
    // since the last window taken and not since the start of the sequence.
    if (const int failure = CheckCopied(CopyElements(ref, cur, WINDOW_AREA))) return failure;
    if (frameCount > LAST_LEARNING_FRAME) {
        FRC_LOGI("No: %d, result: %d", frameCount, metric);
        *result = OutdoorDecision(metric, detector.maxResult);
        return FRC_OK;
    }
    detector.learnDiff[frameCount - FIRST_LEARNING_FRAME] = metric;
    if (frameCount == LAST_LEARNING_FRAME) {
        detector.maxResult = ComputeMaxResult(detector.learnDiff);
        FRC_LOGI("No: %d, maxResult: %d", frameCount, detector.maxResult);
    }
    return FRC_OK;
}

int Engine::OutdoorDecision(int metric, int maxResult)
{
    const int64_t percent = Percent(metric, maxResult);
    // With maxResult 10000 the scene is calm and a metric of 90000 is suspect; the noise floor
    // matters when maxResult is tiny, such as 1. With maxResult 100000, a metric of 240000 is
    // enough.
    const bool isCalm = maxResult <= CALM_MAX_RESULT;
    const bool suspect = isCalm ? percent >= CALM_PERCENT && metric > CALM_NOISE_METRIC : percent >= BUSY_PERCENT;
    if (StepHysteresis(detector.diffHysteresis, suspect, suspect)) return 1;
    // A jump needs no second frame: with maxResult 600000, a metric of 800001 reports motion at
    // once, though it is only 133 percent.
    return maxResult > JUMP_MAX_RESULT && metric - maxResult > JUMP_HEIGHT;
}

int Engine::CorrectAndDetect(int32_t* result)
{
    if (const int failure = GetCumulativeHistogram(work->curWindow, work->curCumHist)) return failure;
    const auto corrected = AllocateBlock<uint32_t>(WINDOW_AREA, DETECTION, DETECTION);
    if (!corrected) return FRC_ERR_MEMORY;
    // Fits the window's levels to those of the reference, so that a change of light over the whole
    // window is not measured as motion.
    if (const int failure = HistogramCorrection(work->refCumHist, work->curCumHist, work->curWindow, corrected.get())) {
        return failure;
    }
    return IndoorDetection(work->refWindow, corrected.get(), result);
}

int Engine::IndoorDetection(uint32_t* ref, const uint32_t* cur, int32_t* result)
{
    const int diff = ThresholdedAbsDiffSum(ref, cur, 0);
    const int edge = ComputeEdge(ref, cur, WINDOW_SIDE, WINDOW_SIDE);
    // A negative value is an error code. Returning before the copies leaves the reference as it
    // was, and the frame counts as missed.
    if (edge < 0) return edge;
    int error = CopyElements(ref, cur, WINDOW_AREA);
    if (error == 0) error = CopyElements(work->refCumHist, work->curCumHist, LUMA_LEVELS);

    if (frameCount <= LAST_LEARNING_FRAME) {
        if (error != 0) return FRC_FAIL(FRC_ERR_STATE, "[%s] [%d] memcpy is error!\n", __func__, __LINE__);
        LearnIndoors(detector, frameCount, diff, edge);
        return FRC_OK;
    }
    if (const int failure = CheckCopied(error)) return failure;
    TrackBaselines(detector, diff, edge);
    // Both are called before the test: with || directly between the calls, the edge flag would not
    // be stepped on a frame where the first reports motion.
    const bool levelsMoved = SadMotionHysteresis(diff);
    const bool edgesMoved = EdgeMotionHysteresis(edge);
    if (levelsMoved || edgesMoved) *result = 1;
    return FRC_OK;
}

bool Engine::SadMotionHysteresis(int diff)
{
    // With a mean of 1000 and a deviation of 10, a sum above 1610 raises the suspicion and one
    // above 1060 on the next frame confirms it. Sums below the mean give negative percentages and
    // never count.
    const int64_t percent = Percent(diff - detector.diffMean, detector.diffMad ? detector.diffMad : DIFF_MAD_IF_ZERO);
    return StepHysteresis(detector.diffHysteresis, percent > DIFF_SUSPECT_PERCENT, percent > DIFF_CONFIRM_PERCENT);
}

bool Engine::EdgeMotionHysteresis(int edge)
{
    const int64_t percent = Percent(edge - detector.edgeMean, std::max(detector.edgeMad, 1));
    // With a mean of 100 and a deviation of 5, an edge value of 151 is suspect at 1020 percent;
    // with 400 and 10, 461 is enough at 610 percent.
    const bool suspect = percent > (edge < FEW_EDGES ? FEW_EDGES_PERCENT : MANY_EDGES_PERCENT);
    return StepHysteresis(detector.edgeHysteresis, suspect, suspect);
}

int Engine::GetCumulativeHistogram(const uint32_t* window, int32_t* cum)
{
    const auto histogram = AllocateBlock<int32_t>(LUMA_LEVELS, __func__, __func__);
    if (!histogram) return FRC_FAIL(FRC_ERR_MEMORY, "malloc failed![%s] [%d]\n", __func__, __LINE__);
    std::fill_n(histogram.get(), LUMA_LEVELS, 0);
    for (int y = 0; y < WINDOW_SIDE; ++y) {
        // The window holds 8-bit samples widened to 32 bits, while the histogram routine takes
        // bytes, so one row at a time is narrowed again.
        uint8_t row[WINDOW_SIDE];
        std::copy_n(window + y * WINDOW_SIDE, WINDOW_SIDE, row);
        ComputeLumaHistogram(row, WINDOW_SIDE, histogram.get());
    }
    AccumulateHistogram(histogram.get(), cum);
    return FRC_OK;
}

int Engine::HistogramCorrection(const int32_t* refCum, const int32_t* curCum, const uint32_t* window, uint32_t* out)
{
    const auto map = AllocateBlock<int32_t>(LUMA_LEVELS, __func__, __func__);
    if (!map) return FRC_FAIL(FRC_ERR_MEMORY, "[%s] [%d] malloc error!\n", __func__, __LINE__);
    BuildLevelMap(refCum, curCum, map.get());
    // Only `out` receives the fitted levels; `window` keeps the samples as they were taken.
    ApplyLevelMap(map.get(), window, WINDOW_AREA, out);
    return FRC_OK;
}
