/*
 * Checks the two last steps from working planes to an output picture: cropping the luma, and
 * interleaving and cropping the chroma.
 */
#include "frcAlgorithm/engineering/output_conversion.h"

#include "tests/support/gpu_program.h"
#include "tests/support/stage.h"

TEST(OutputConversion, TheLumaLosesItsBorderAndItsPadding)
{
    ASSERT_TRUE(LoadGpuProgram());
    // The picture starts at -4, so its origin lies just inside the border.
    const Plane padded = Picture(Bordered({48, 16}, 4), point(-4));
    Plane out({48, 8});
    RunNode<CDeEdgeUint8>(LumaCropParams{padded.data(), out.data(), 48, 16, 4, out.extent, 1});
    EXPECT_EQ(out, Picture(out.extent));
}

TEST(OutputConversion, TheChromaIsInterleavedUFirstAndCutToTheInputsSize)
{
    Plane u = Noise({24, 8}, 1), v = Noise({24, 8}, 2);
    for (const auto& [input, padFlag] : {std::pair{Size{48, 16}, 0}, {{48, 10}, 1}, {{36, 10}, 1}}) {
        // An input of 36 by 10 takes 18 of the 24 samples from 5 of the 8 rows.
        Plane out({input.x, input.y / 2});
        RunNode<CI420ToNv12>(InterleaveParams{u.data(), v.data(), out.data(), 24, 8, input, padFlag});
        EXPECT_EQ(out, Plane::Of(out.extent, [&](int x, int y) { return (x % 2 ? v : u).At(x / 2, y); })) << input;
    }
}
