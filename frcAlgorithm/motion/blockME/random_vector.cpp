#include "frcAlgorithm/motion/blockME/random_vector.h"

#include <cmath>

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
