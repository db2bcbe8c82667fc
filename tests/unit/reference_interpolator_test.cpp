/*
 * Compares the six default settings in one go, as a row of integers, so a mismatch shows them
 * together.
 */
#include "frcAlgorithm/interpolators/reference_interpolator.h"

#include <gmock/gmock.h>

TEST(InterpolatorSettings, TheDefaultsTurnTheSideFilterOnAtLevelFour)
{
    const InterpolatorSettings s = CReferenceInterpolator().GetFixedParams();
    EXPECT_THAT((std::vector<int>{s.first, s.sideFilterSwitch, s.zero, s.sideFilterLevel, s.fifth, s.sixth}),
                testing::ElementsAre(0, 1, 0, 4, 1, 64));
}
