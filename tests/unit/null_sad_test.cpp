/*
 * Checks a flag that hangs on a running sum and a histogram difference, and a node that adds up
 * the mean differences between two sets of planes.
 */
#include "frcAlgorithm/engineering/null_sad.h"

#include "tests/support/stage.h"

TEST(NullSad, TheFlagNeedsBothTheRunningSumAndTheHistogramsAboveTheirLimits)
{
    // An update keeps seven eighths of the old value, cut towards zero, and adds the entry: -9
    // gives -7 + 10 = 3. The new value must exceed 1125000, or 2531250 where large is set, and the
    // histogram difference 50000.
    const struct {
        int32_t running;
        uint16_t entry;  // of eight, so also the map's share in the running value
        int histDiff;
        bool large;
        int32_t updated;
        bool raised;
    } cases[] = {
        {800, 0, 50001, false, 700, false},
        {-9, 10, 50001, false, 3, false},
        {1280000, 5000, 50001, false, 1125000, false},
        {1280000, 5001, 50001, false, 1125001, true},
        {8000000, 65535, 50000, false, 7065535, false},
        {2880000, 11250, 50001, true, 2531250, false},
        {2880000, 11251, 50001, true, 2531251, true},
    };
    for (const auto& c : cases) {
        const Map map({8, 1}, c.entry);
        int32_t running = c.running;
        EXPECT_EQ(UpdateInterpStatus(map.data(), 8, c.histDiff, c.large, running), c.raised) << c.updated;
        EXPECT_EQ(running, c.updated);
    }
}

TEST(NullSad, TheSeedSumsTheWholeMeanDifferenceOfEachCellOnce)
{
    // Luma counts four times and chroma twice. A mean of 3.5 is cut to 3 on either side of zero,
    // so a cell of the first row gives 12 + 10 = 22.
    const Size cells{9, 2};
    Plane y(cells * 8, 100), chroma(cells * 4, 100);
    // Mean differences of 3.5 either way, of 5, and of 1 in the second row once the stripes have cancelled.
    Plane otherY = Plane::Of(y.extent, [](int i, int j) { return (i / 8 % 2 ? 103 : 96) + j % 2; });
    Plane otherU(chroma.extent, 105);
    Plane otherV = Plane::Of(chroma.extent, [](int i, int j) { return (i % 2 ? 150 : 50) - j / 4; });
    int32_t sum = -1;
    const ComputSadSum seed{
        {y.View(), chroma.View(), chroma.View()}, {otherY.View(), otherU.View(), otherV.View()}, cells, &sum};
    EXPECT_EQ(seed.Run(), FRC_OK);
    EXPECT_EQ(sum, 18 * (4 * 3 + 2 * 5) + 9 * 2 * 1);
}
