/*
 * Holds the arithmetic of flicker suppression: a blend over time, a gain, a mean over sampled
 * columns and the decision whether deflickering applies. The blend and the gain change their
 * samples in place. The decision works on means and ratios that its caller passes in, and writes
 * only to the caller's state.
 */
#include "frcAlgorithm/deflicker/deflicker.h"

#include <algorithm>
#include <cstdlib>

#include "frcAlgorithm/common/log.h"

namespace {

// A larger difference is motion, not flicker.
constexpr int MAX_FLICKER = 20;
constexpr int SAMPLE_STEP = 4;

constexpr int MIN_RES_MEAN = 6;
constexpr int MIN_FRAME_MEAN = 60;
constexpr float MAX_RANGE_RATIO = 1.0f;
constexpr float MAX_RANGE_PRODUCT = 0.5f;

// The 64-bit row count makes the product 64 bits wide too. An empty or negative size gives 0, so
// the callers touch no sample.
int64_t CountSamples(int width, int64_t rows)
{
    return width > 0 && rows > 0 ? width * rows : 0;
}

}  // namespace

int DeflickerBlend(const uint8_t* prev, const uint8_t* next, uint8_t* cur, int width, int height)
{
    const int64_t count = CountSamples(width, int64_t{height} * 3 / 2);
    for (int64_t i = 0; i < count; ++i) {
        const bool moves = std::max(std::abs(prev[i] - cur[i]), std::abs(next[i] - cur[i])) > MAX_FLICKER;
        // A difference of exactly 20 still blends. With 100 in both neighbours and 112 here, the
        // result is (100 + 100 + 448) / 6 = 108.
        cur[i] = moves ? cur[i] : (prev[i] + next[i] + 4 * cur[i]) / 6;
    }
    return FRC_OK;
}

void DeflickerGain(uint8_t* plane, int width, int height, float gain)
{
    std::transform(plane, plane + CountSamples(width, height), plane, [gain](uint8_t sample) {
        const float scaled = sample * gain;
        // The clamp precedes the cast because converting a float outside the range of uint8_t is
        // undefined: 200 at a gain of 1.5 gives 300, stored as 255.
        return static_cast<uint8_t>(scaled > 0.0f ? std::min(scaled, 255.0f) : 0.0f);
    });
}

int SampledMean(const uint8_t* plane, int width, int height)
{
    // An 8x2 plane gives 16 / 4 = 4, matching columns 0 and 4 of both rows.
    const int64_t divisor = CountSamples(width, height) / SAMPLE_STEP;
    if (divisor == 0) return 0;
    int64_t sum = 0;
    for (int y = 0; y < height; ++y, plane += width) {
        for (int x = 0; x < width; x += SAMPLE_STEP) sum += plane[x];
    }
    return static_cast<int>(sum / divisor);
}

int SampledMeanWide(const uint8_t* plane, int width, int height)
{
    return SampledMean(plane, width, height);
}

void SetDeflikerFlag(DeflickerState& state, int resMean, int minFrameMean, float range1Ratio, float range2Ratio,
                     float range3Ratio, float range13Product)
{
    // All limits are inclusive, and a ratio that is not a number fails its comparison, which
    // clears the flag.
    const bool rangesFit = range1Ratio <= MAX_RANGE_RATIO && range2Ratio <= MAX_RANGE_RATIO &&
                           range3Ratio <= MAX_RANGE_RATIO && range13Product <= MAX_RANGE_PRODUCT;
    state.deflickerFlag = rangesFit && resMean >= MIN_RES_MEAN && minFrameMean >= MIN_FRAME_MEAN;
    if (!state.logEnabled) return;
    FRC_LOGI("frame3YMean [%d] resMean[%d] range1_ratio [%f],range2_ratio [%f], range3_ratio[%f],"
             "range1_ratio * range3_ratio [%f]minFrameMean[%d]\n",
             state.frame3YMean, resMean, range1Ratio, range2Ratio, range3Ratio, range13Product, minFrameMean);
}
