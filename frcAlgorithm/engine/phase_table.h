#pragma once

#include <cstdint>

#include "frcAlgorithm/imglib/blend.h"

// Where an interpolated frame lies in its interval, and how it is crossfaded.
struct Phase {
    int32_t phaseSixteenths;
    int16_t alpha;        // the same in 256ths
    int16_t phaseWeight;  // the next frame's share in the crossfade
};

// For frame k, from 1. The crossfade stays close to the nearer input: its weight rises to `blendWeight` toward the
// middle, and from the middle on falls short of full by as much.
constexpr Phase MakePhase(int k, int factor, int offset, int blendWeight)
{
    const int p = k * (16 / factor) + offset;
    const int weight =
        p < 8 ? (2 * blendWeight * p + 8) / 16 : FULL_WEIGHT - blendWeight + (2 * p - 16) * blendWeight / 16;
    return {p, static_cast<int16_t>(16 * p), static_cast<int16_t>(weight)};
}
