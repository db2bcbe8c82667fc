/*
 * Checks the deflicker steps one by one on a few hand-made bytes: the blend with both neighbours,
 * the gain, the sampled means and the decision flag.
 */
#include "frcAlgorithm/deflicker/deflicker.h"

#include <gmock/gmock.h>

#include <cmath>

#include "tests/support/clip.h"
#include "tests/support/log_capture.h"

TEST(Deflicker, BlendsLumaAndChromaUnlessANeighbourIsFar)
{
    // A 2 by 2 picture has four luma and two chroma bytes, so the seventh must stay 30. A distance
    // of 20 is blended, 30 to 23, while 21 from either neighbour leaves the byte alone.
    const Bytes prev{10, 10, 10, 31, 255, 10, 10};
    const Bytes next{10, 10, 31, 10, 255, 10, 10};
    Bytes cur{30, 31, 10, 10, 250, 30, 30};
    // Negative sizes change nothing and still return 0.
    EXPECT_EQ(DeflickerBlend(prev.data(), next.data(), cur.data(), -2, -2), 0);
    EXPECT_EQ(DeflickerBlend(prev.data(), next.data(), cur.data(), 2, 2), 0);
    EXPECT_EQ(cur, (Bytes{23, 31, 10, 10, 251, 23, 30}));
}

TEST(Deflicker, GainTruncatesAndSaturates)
{
    // 3 * 1.5 = 4.5 becomes 4 and 171 * 1.5 saturates at 255. Zero times infinity is NaN, which
    // must give 0.
    for (const auto& [gain, expected] :
         {std::pair{1.5f, Bytes{0, 4, 255, 9}}, {-1.0f, {0, 0, 0, 9}}, {INFINITY, {0, 255, 255, 9}}}) {
        Bytes plane{0, 3, 171, 9};
        DeflickerGain(plane.data(), 3, 1, gain);
        EXPECT_EQ(plane, expected) << gain;
    }
}

TEST(Deflicker, MeansTakeEveryFourthColumnOfEachRow)
{
    const Bytes plane{8, 0, 0, 0, 10, 20, 0, 0, 0, 31};
    for (const auto mean : {SampledMean, SampledMeanWide}) {
        EXPECT_EQ(mean(plane.data(), 4, 1), 8);
        // Three columns hold no full group of four, and the result is 0.
        EXPECT_EQ(mean(plane.data(), 3, 1), 0);
        EXPECT_EQ(mean(plane.data(), 5, 2), 34);
    }
}

TEST(Deflicker, TheFlagNeedsEveryStatisticInRange)
{
    const LogCapture log;
    const struct {
        int resMean, minFrameMean;
        float ratio1, ratio2, ratio3, product;
        int flag;
    } cases[] = {{6, 60, 1, 1, 1, 0.5f, 1},    {5, 60, 1, 1, 1, 0.5f, 0},    {6, 59, 1, 1, 1, 0.5f, 0},
                 {6, 60, 1.1f, 1, 1, 0.5f, 0}, {6, 60, 1, 1.1f, 1, 0.5f, 0}, {6, 60, 1, 1, 1.1f, 0.5f, 0},
                 {6, 60, 1, 1, 1, 0.51f, 0}};
    for (const auto& c : cases) {
        // The flag starts as the opposite of the expected value, so it has to be written in every
        // case. The first row sits on all the limits and each later one breaks a single limit.
        DeflickerState state{77, c.flag == 0, c.flag};
        SetDeflikerFlag(state, c.resMean, c.minFrameMean, c.ratio1, c.ratio2, c.ratio3, c.product);
        EXPECT_EQ(state.deflickerFlag, c.flag) << &c - cases;
    }
    EXPECT_EQ(log.Count("frame3YMean [77] resMean["), 1);
}
