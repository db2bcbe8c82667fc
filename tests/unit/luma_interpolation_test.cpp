/*
 * Checks that a node without planes, or with its fallback flag off, leaves the output alone, and
 * that with the flag on it copies the inputs into three frames.
 */
#include "frcAlgorithm/engineering/luma_interpolation.h"

#include "tests/support/stage.h"

TEST(LumaInterpolation, TheNodeForAllFramesOnlyRepeatsTheInputsUnderTheFallbackFlag)
{
    const Size size{64, 16};
    Plane prev = Noise(Bordered(size, 8), 1), next = Noise(prev.extent, 2);
    std::vector<Plane> frames(3, Plane(Bordered(size, 4)));
    CLAddr in[2], out[3];
    in[0].host = prev.data();
    in[1].host = next.data();
    for (const int j : {0, 1, 2}) out[j].host = frames[j].data();

    CCellInterpolatTionGpu node;
    EXPECT_EQ(node.Process(), FRC_OK);  // it has no planes yet
    uint8_t flag = 0;
    node.SetParameter(
        {{out, in, in + 1, nullptr, nullptr, 0, nullptr, nullptr, 0, 8, size.x, size.y, 8, 2, false, &flag}});
    EXPECT_EQ(node.Process(), FRC_OK);
    EXPECT_THAT(frames, Each(Each(0)));

    // The node holds a pointer to the flag, so the change takes effect without setting the
    // parameters again.
    flag = 1;
    EXPECT_EQ(node.Process(), FRC_OK);
    // The inputs have a border of 8 and the outputs one of 4, so the copy starts 4 pixels in.
    const auto copyOf = [&](const Plane& input) { return Crop(input, point(4), Bordered(size, 4)); };
    EXPECT_THAT(frames, ElementsAre(copyOf(prev), copyOf(next), copyOf(next)));
}
