/*
 * Counts, compares and accumulates level histograms, and matches the levels of one picture to
 * another's. Matching needs both histograms accumulated first, because its binary searches rely on
 * counts that never decrease.
 */
#include "frcAlgorithm/imglib/histogram.h"

#include <algorithm>
#include <functional>
#include <numeric>

void ComputeLumaHistogram(const uint8_t* samples, size_t count, int32_t* histogram)
{
    // Neighbouring samples are often equal; tables of their own keep their increments from waiting for each other.
    constexpr int TABLES = 4;
    int32_t partial[TABLES][LUMA_LEVELS] = {};
    size_t i = 0;
    for (; i + TABLES <= count; i += TABLES) {
        for (int t = 0; t < TABLES; ++t) ++partial[t][samples[i + t]];
    }
    for (; i < count; ++i) ++histogram[samples[i]];
    for (const auto& table : partial) std::transform(table, table + LUMA_LEVELS, histogram, histogram, std::plus());
}

int HistogramSad(const int32_t* a, const int32_t* b)
{
    int sum = 0;
    for (int level = 0; level < LUMA_LEVELS; ++level) sum += std::abs(a[level] - b[level]);
    return sum;
}

void AccumulateHistogram(const int32_t* histogram, int32_t* cumulative)
{
    std::partial_sum(histogram, histogram + LUMA_LEVELS, cumulative);
}

void BuildLevelMap(const int32_t* referenceCumulative, const int32_t* currentCumulative, int32_t* map)
{
    const int32_t* const first = referenceCumulative;
    // The search leaves out the last entry, so `above` can be read even when `wanted` exceeds all
    // counts.
    const int32_t* const last = first + LUMA_LEVELS - 1;
    for (int level = 0; level < LUMA_LEVELS; ++level) {
        const int32_t wanted = currentCumulative[level];
        const int32_t* const above = std::lower_bound(first, last, wanted);
        // With counts 10 and 40, a wanted 22 is 12 from the lower and 18 from the upper, so 10
        // wins. Ties also go to the lower.
        const bool belowIsNearer = above != first && wanted - above[-1] <= std::abs(*above - wanted);
        // Empty levels repeat the count before them; searching again finds the first of such a
        // run.
        map[level] = static_cast<int32_t>(std::lower_bound(first, last, belowIsNearer ? above[-1] : *above) - first);
    }
}
