// Histograms of 8-bit levels; each has LUMA_LEVELS entries.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int LUMA_LEVELS = 256;

// Adds `count` samples to the histogram.
void ComputeLumaHistogram(const uint8_t* samples, size_t count, int32_t* histogram);

int HistogramSad(const int32_t* a, const int32_t* b);

void AccumulateHistogram(const int32_t* histogram, int32_t* cumulative);

// For each level of the current picture, the lowest level of the reference whose cumulative count is nearest.
void BuildLevelMap(const int32_t* referenceCumulative, const int32_t* currentCumulative, int32_t* map);

template <class T>
void ApplyLevelMap(const int32_t* map, const T* samples, size_t count, T* __restrict out)
{
#pragma GCC unroll 8
    for (size_t i = 0; i < count; ++i) out[i] = static_cast<T>(map[samples[i]]);
}

// Into two places at once.
template <class T>
void ApplyLevelMap(const int32_t* map, const T* samples, size_t count, T* __restrict out, T* __restrict copy)
{
#pragma GCC unroll 8
    for (size_t i = 0; i < count; ++i) out[i] = copy[i] = static_cast<T>(map[samples[i]]);
}
