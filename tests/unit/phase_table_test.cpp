/*
 * Checks the phases at one, two and three quarters of an interval; the outer two weights add up to
 * 256.
 */
#include "frcAlgorithm/engine/phase_table.h"

#include <gmock/gmock.h>

TEST(PhaseTable, TheCrossfadeStaysNearAnInputAndTheMiddleFrameNearTheLaterOne)
{
    for (const auto& [k, alpha, weight] : {std::tuple{1, 64, 26}, {2, 128, 205}, {3, 192, 230}}) {
        const Phase phase = MakePhase(k, 4, 0, 51);
        EXPECT_EQ(phase.phaseSixteenths, 4 * k);
        EXPECT_EQ(phase.alpha, alpha);
        EXPECT_EQ(phase.phaseWeight, weight);
    }
}
