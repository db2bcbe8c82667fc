/*
 * Finds the dominant motion of each quarter of a level from histograms of vector components.
 * Analyse takes the smoothed peak of x and y separately, so the pair need not be a vector that was
 * added.
 */
#include "frcAlgorithm/motion/vector_distribute.h"

#include "libc_quell/src/bounded.h"

int FindSmoothedPeak(const int32_t* histogram, int ifEmpty)
{
    constexpr int REACH = 3;
    int peak = ifEmpty;
    int largest = 0;
    for (int bin = REACH; bin < VECTOR_BINS - REACH; ++bin) {
        int count = histogram[bin];
        // Neighbours weigh 1/2, 1/4 and 1/8. Counts of 8 in bins 100 and 101 give both 8 + 4 = 12,
        // and the strict comparison keeps 100.
        for (int k = 1; k <= REACH; ++k) count += (histogram[bin - k] >> k) + (histogram[bin + k] >> k);
        if (count > largest) {
            largest = count;
            peak = bin;
        }
    }
    return peak;
}

void VectorDistribution::Analyse(int width, int height)
{
    regionSize = {(width + 1) / 2, (height + 1) / 2};
    Point<int> peak{};  // an empty region takes over the one before it
    for (int column = 0; column < 2; ++column) {
        for (int row = 0; row < 2; ++row) {
            peak = {FindSmoothedPeak(xHistograms[column][row], peak.x),
                    FindSmoothedPeak(yHistograms[column][row], peak.y)};
            dominant[column][row] = MotionVector::Of(peak.x - ZERO_BIN, peak.y - ZERO_BIN);
        }
    }
    memset_s(xHistograms, sizeof xHistograms, 0, sizeof xHistograms);
    memset_s(yHistograms, sizeof yHistograms, 0, sizeof yHistograms);
}
