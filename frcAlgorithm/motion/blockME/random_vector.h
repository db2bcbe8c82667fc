#pragma once

#include <array>
#include <cstdint>

#include "frcAlgorithm/motion/motion_vector.h"

// The estimator's own random numbers, the same on every platform: an additive lagged Fibonacci generator that
// always starts 1804289383, 846930886, 1681692777. The host's `rand` neither affects it nor is affected.
class RandomGenerator {
public:
    RandomGenerator();

    void Reseed() { *this = {}; }

    // 0 to 2^31 - 1.
    int Next()
    {
        const uint32_t word = mWords[(mCount - LONG_LAG) % RING] + mWords[(mCount - SHORT_LAG) % RING];
        mWords[mCount++ % RING] = word;
        return static_cast<int>(word >> 1);
    }

    // A step in any direction, of a whole number of pixels up to `radius`, which is 1 to MAX_RADIUS. Draws two
    // numbers.
    MotionVector RandomVector(int radius)
    {
        const auto lengthDraw = static_cast<int16_t>(Next() + 1u);
        const auto angleDraw = static_cast<int16_t>(Next() + 1u);
        const int length = (lengthDraw * 2 * radius + 65536) >> 16;  // 1 - radius to radius
        const int degrees = ((angleDraw * 720) >> 16) + 360;         // 0 to 719
        return (*mSteps)[length + MAX_RADIUS - 1][degrees < 360 ? degrees : degrees - 360];
    }

    static constexpr int MAX_RADIUS = 4;

private:
    static constexpr uint32_t LONG_LAG = 31;
    static constexpr uint32_t SHORT_LAG = 3;
    static constexpr uint32_t RING = 32;
    static constexpr int UNIT_LENGTH = 16384;

    // By length in whole pixels from 1 - MAX_RADIUS, then by whole degree: the step of that length, in 1/16 pixel,
    // against that degree's cosine and sine.
    using StepTable = std::array<std::array<MotionVector, 360>, 2 * MAX_RADIUS>;
    static const StepTable& Steps();

    const StepTable* mSteps = &Steps();
    uint32_t mWords[RING] = {};
    uint32_t mCount = 0;
};

// The steps of a generator that starts afresh for each level: so every level of every frame pair draws the same steps
// of its radius in the same order. Those of MAX_RADIUS, which all levels but the coarsest use, are worked out once, as
// many as the largest level draws for a pair of most footage, and looked up; any further steps, and those of other
// radii, are drawn.
class RandomSteps {
public:
    RandomSteps();

    // From the first step again, of a whole number of pixels up to `radius`, which is 1 to MAX_RADIUS.
    void Restart(int radius);

    // What a generator restarted with it gives for RandomVector(radius).
    MotionVector Next()
    {
        if (mNext != mKnownEnd) return *mNext++;
        return mGenerator.RandomVector(mRadius);
    }

private:
    struct KnownSteps;
    static const KnownSteps& Known();

    const KnownSteps* mKnown;
    const MotionVector* mNext = nullptr;
    const MotionVector* mKnownEnd = nullptr;
    RandomGenerator mGenerator;
    int mRadius = RandomGenerator::MAX_RADIUS;
};
