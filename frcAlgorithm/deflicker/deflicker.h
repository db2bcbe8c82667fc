// Flicker suppression for 8-bit frames whose rows are stored back to back. No entry point uses it.
#pragma once

#include <cstdint>

struct DeflickerState {
    uint8_t frame3YMean = 0;    // only logged
    uint8_t deflickerFlag = 0;  // 1 when deflickering applies
    int32_t logEnabled = 0;
};

// Blends a 4:2:0 frame, chroma included, with its two neighbours wherever both are close to it. Always FRC_OK.
int DeflickerBlend(const uint8_t* prev, const uint8_t* next, uint8_t* cur, int width, int height);

// Truncates and saturates; a product that is not a number gives 0.
void DeflickerGain(uint8_t* plane, int width, int height, float gain);

// The sum of every fourth column over a quarter of the area; 0 for fewer than four samples. It is the true mean of
// those columns only when the width is a multiple of 4.
int SampledMean(const uint8_t* plane, int width, int height);
int SampledMeanWide(const uint8_t* plane, int width, int height);

void SetDeflikerFlag(DeflickerState& state, int resMean, int minFrameMean, float range1Ratio, float range2Ratio,
                     float range3Ratio, float range13Product);
