/*
 * Checks the steps that recognise a change of light indoors and even it out: counting the levels
 * of a frame, comparing the counts of two frames, and bringing the second frame to the levels of
 * the first. The comparison reads and updates a running average and a flag through pointers, so
 * each case supplies both. The last test takes its counts from the node that the first one checks.
 */
#include "frcAlgorithm/engineering/indoor_detection.h"

#include "frcAlgorithm/motion/blockME/me_warp.h"
#include "tests/support/stage.h"

namespace {

std::vector<int32_t> Histogram(const Plane& plane, const Plane* small = nullptr)
{
    // The node has to overwrite the counts, since they start at 99.
    std::vector<int32_t> counts(256, 99);
    int stats = 0;
    RunNode<CHistogramNew>(HistogramParams{plane.data(), counts.data(), &stats, &plane.extent, 3,
                                           small ? small->data() : nullptr, small ? &small->extent : nullptr,
                                           small != nullptr});
    return counts;
}

}  // namespace

TEST(IndoorDetection, TheHistogramCountsWholeGroupsOf64OfTheChosenPlane)
{
    const Plane ramp = Plane::Of({256, 3}, [](int x, int) { return x; });
    EXPECT_THAT(Histogram(ramp), Each(3));
    EXPECT_THAT(Histogram(Plane({128, 8}), &ramp), Each(3));
    // Columns 64 to 99 do not fill a group and are left out in each of the 3 rows.
    EXPECT_EQ(Histogram(Plane({100, 3}, 7))[7], 3 * 64);
}

TEST(IndoorDetection, APairIsIndoorAboveEitherThresholdOrAfterAnIndoorPair)
{
    // The average moves by an eighth: (7 x 60000 + 180000) / 8 = 75000 is still outdoors, while
    // 60002 leads to 75001 and indoors. An average of 0 takes over the difference itself, as with
    // 75000, but 80000 is stored as 77000.
    const struct {
        int32_t average, sad, detected, newAverage, indoor;
    } cases[] = {
        {8, 0, 0, 7, 0},
        {1, 0, 0, 0, 0},
        {0, 75000, 0, 75000, 0},
        {0, 80000, 0, 77000, 1},
        {60000, 180000, 0, 75000, 0},
        {60000, 180001, 0, 75000, 1},
        {60002, 180000, 0, 75001, 1},
        {0, 0, 1, 0, 1},
    };
    for (const auto& c : cases) {
        std::vector<int32_t> prev(256, 5), curr = prev;
        // The two parts go to opposite ends of the histograms, so the absolute differences add up
        // to exactly sad, even when it is odd.
        prev[0] += c.sad / 2;
        curr[255] += c.sad - c.sad / 2;
        int32_t average = c.average, sad = -1, detected = c.detected;
        uint8_t indoor = 0;
        RunNode<CHistohgamSAD>(HistogramSadParams{prev.data(), curr.data(), &average, &sad, &indoor, &detected});
        EXPECT_THAT((std::vector<int>{sad, average, indoor, detected}),
                    ElementsAre(c.sad, c.newAverage, c.indoor, c.indoor))
            << c.average;
    }
}

TEST(IndoorDetection, OnlyAnIndoorFrameIsBroughtToThePreviousFramesLevels)
{
    const Size size{64, 32};
    Plane prev = Noise(size, 1, 100), curr = prev;
    // The levels stay distinct and in order as long as none is above 112, so the counts alone are
    // enough to undo this.
    for (uint8_t& level : curr) level = 2 * level + 30;
    const auto prevCounts = Histogram(prev), currCounts = Histogram(curr);
    for (const uint8_t indoor : {0, 1}) {
        Plane out(size);
        PyramidMemory<uint8_t> pyramid;
        pyramid.Realloc(6, size, FRC_SIZE_ROUNDING);
        Downsample2XSpaceTent tent;
        std::vector<int32_t> table(768, -1);
        const Image420 frame{curr.View(), {}, {}};
        const Matrix<uint8_t> view = out.View();
        RunNode<CHistCorrectDownSample>(HistCorrectParams{&frame, &view, &size, &tent, 6, &pyramid, prevCounts.data(),
                                                          currCounts.data(), nullptr, nullptr, table.data(), &indoor});
        EXPECT_EQ(out, indoor ? prev : curr);
        EXPECT_TRUE(std::equal(out.begin(), out.end(), pyramid[0].data));
    }
}
