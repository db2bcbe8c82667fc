#include "frcAlgorithm/motion/blockME/random_vector.h"

#include <cmath>
#include <type_traits>

RandomGenerator::RandomGenerator()
{
    constexpr int WARM_UP_DRAWS = 310;
    mWords[0] = 1;
    for (mCount = 1; mCount < LONG_LAG; ++mCount) mWords[mCount] = 16807ull * mWords[mCount - 1] % INT32_MAX;
    for (; mCount < LONG_LAG + SHORT_LAG; ++mCount) mWords[mCount % RING] = mWords[mCount - LONG_LAG];
    for (int i = 0; i < WARM_UP_DRAWS; ++i) Next();
}

const RandomGenerator::StepTable& RandomGenerator::Steps()
{
    static const StepTable table = [] {
        const auto sine = [](int degrees) { return static_cast<short>(UNIT_LENGTH * std::sin(degrees * M_PI / 180)); };
        std::array<MotionVector, 360> directions;
        for (int degrees = 0; degrees < 90; ++degrees) directions[degrees] = {sine(90 - degrees), sine(degrees)};
        for (int degrees = 90; degrees < 360; ++degrees) {
            const MotionVector quarterTurnBack = directions[degrees - 90];
            directions[degrees] = MotionVector::Of<int>(-quarterTurnBack.y, quarterTurnBack.x);
        }
        StepTable steps;
        for (int row = 0; row < 2 * MAX_RADIUS; ++row) {
            const int length = (row + 1 - MAX_RADIUS) * SUBPIXELS;
            for (int degrees = 0; degrees < 360; ++degrees) {
                const Point<int> step = -(Widened(directions[degrees]) * length / UNIT_LENGTH);
                steps[row][degrees] = MotionVector::Of(step.x, step.y);
            }
        }
        return steps;
    }();
    return table;
}

// 2^17 steps, eight for each block of a 1920x1088 level searched both ways: more than a pair of most footage draws.
// Fine detail that moves fast can draw a third more, and noise twice as many; steps past the table are drawn, the same
// ones but more slowly. There is no destructor to run, since the workers may still draw while the host exits.
struct RandomSteps::KnownSteps {
    KnownSteps()
    {
        for (MotionVector& step : steps) step = after.RandomVector(RandomGenerator::MAX_RADIUS);
    }

    std::array<MotionVector, 1 << 17> steps;
    RandomGenerator after;  // of the last known step
};

const RandomSteps::KnownSteps& RandomSteps::Known()
{
    static_assert(std::is_trivially_destructible_v<KnownSteps>);
    static const KnownSteps known;
    return known;
}

RandomSteps::RandomSteps() : mKnown(&Known()) {}

void RandomSteps::Restart(int radius)
{
    mRadius = radius;
    if (radius == RandomGenerator::MAX_RADIUS) {
        mNext = mKnown->steps.data();
        mKnownEnd = mNext + mKnown->steps.size();
        mGenerator = mKnown->after;
    } else {
        mNext = mKnownEnd = nullptr;
        mGenerator.Reseed();
    }
}
