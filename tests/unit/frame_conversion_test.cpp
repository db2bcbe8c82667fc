/*
 * Runs two nodes on the same frame of luma and interleaved chroma and checks that both write the
 * same three separate planes, and that the second also fills a luma pyramid.
 */
#include "frcAlgorithm/engineering/frame_conversion.h"

#include "frcAlgorithm/motion/blockME/me_warp.h"
#include "tests/support/stage.h"

TEST(FrameConversion, BothNodesSplitTheFrameAndOneAlsoFillsThePyramid)
{
    const Size size{80, 32};
    // Blocks of 16 x 16 pixels are flat, so level 4 of the pyramid, 5 x 2 pixels, is expected to
    // hold one block's value in each pixel: 1 + x + 10 in its row 1, hence 11 to 15.
    Plane luma = Plane::Of(size, [](int x, int y) { return 1 + x / 16 + 10 * (y / 16); }), chroma = Picture({80, 16});
    const Image420 frame{luma.View(), chroma.View(), {}};
    // U takes the even bytes of a chroma row and V the odd ones.
    const auto everyOther = [&](int first) {
        return Plane::Of(size / 2, [&](int x, int y) { return chroma.At(2 * x + first, y); });
    };
    PyramidMemory<uint8_t> pyramid;
    pyramid.Realloc(6, size, FRC_SIZE_ROUNDING);
    Downsample2XSpaceTent tent;
    for (const bool firstFrame : {true, false}) {
        std::vector<Plane> planes{Plane(size), Plane(size / 2), Plane(size / 2)};
        const Image420 out{planes[0].View(), planes[1].View(), planes[2].View()};
        const PlaneSplitParams split{&frame, &out.Y, &out.U, &out.V};
        firstFrame
            ? RunNode<CNv12ToI420New>(split)
            : RunNode<CNv12ToI420AndDownSample>(FrameConversionParams{split, &tent, 6, &pyramid, nullptr, nullptr});
        EXPECT_THAT(planes, ElementsAre(luma, everyOther(0), everyOther(1))) << firstFrame;
    }
    EXPECT_TRUE(std::equal(luma.begin(), luma.end(), pyramid[0].data));
    EXPECT_THAT(std::vector(pyramid[4].Row(1), pyramid[4].Row(1) + 5), ElementsAre(11, 12, 13, 14, 15));
}
