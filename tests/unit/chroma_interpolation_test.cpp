/*
 * Runs the chroma interpolation node on pictures from BlendModel and compares its output with the
 * model's plain arithmetic or with fixed values. One helper supplies the buffers and runs the
 * node, and the tests vary the model between runs.
 */
#include "frcAlgorithm/engineering/chroma_interpolation.h"

#include "tests/support/blend_model.h"

namespace {

Plane Interpolate(BlendModel& m, uint8_t fallbackFlag = 0)
{
    // The work buffers take their size from the picture's width alone: four candidates, one more
    // grid and the merged plane, all one strip in extent.
    const Size strip = ChromaStripSize(m.size.x);
    std::vector<Grid<int16_t>> work(5, Grid<int16_t>(strip));
    int16_t* const candidates[] = {work[0].data(), work[1].data(), work[2].data(), work[3].data()};
    Plane merged(strip), out(m.size);
    RunNode<CCellInterPolationChromaNew>(ChromaParams{out.data(), m.prev.data(), m.next.data(), m.toPrev.data(),
                                                      m.toNext.data(), uint16_t(m.alpha), m.selection.data(),
                                                      m.fallback.data(), m.phaseWeight, m.size.x, m.size.y, m.indoor,
                                                      &fallbackFlag, candidates, work[4].data(), merged.data()});
    return out;
}

}  // namespace

TEST(ChromaInterpolation, FollowsThePlainArithmeticHoweverLongTheVectors)
{
    for (const Size cells : {Size{8, 4}, {11, 5}}) {
        // The longest reach, 32767, is the largest int16_t.
        for (const int reach : {0, 70, 900, 32767}) {
            BlendModel model(cells, 4, reach);
            for (const bool indoor : {false, true}) {
                model.indoor = indoor;
                EXPECT_EQ(Interpolate(model),
                          Plane::Of(model.size, [&](int x, int y) { return model.Output(x + 2, y + 2); }))
                    << cells << reach << ' ' << indoor;
            }
        }
    }
}

TEST(ChromaInterpolation, TheLargestDifferencesBlendWithoutWrapping)
{
    // With no fallback, the results are a quarter of prev plus three quarters of next, rounded:
    // 255 gives 191.25, so 191. On a scale of 256 three quarters is 192, and 170 * 192 = 32640
    // still fits a signed 16-bit number while 171 * 192 = 32832 doesn't.
    const struct {
        int prev, next, fallback, expected;
    } cases[] = {{0, 170, 0, 128}, {0, 171, 0, 128}, {0, 255, 0, 191}, {255, 0, 0, 64}, {0, 255, 256, 229}};
    BlendModel model({8, 4}, 4, 70);
    model.indoor = true;
    for (const auto& c : cases) {
        model.prev = Plane(model.prev.extent, c.prev);
        model.next = Plane(model.next.extent, c.next);
        model.fallback = Map(model.fallback.extent, c.fallback);
        EXPECT_THAT(Interpolate(model), Each(c.expected));
    }
}

TEST(ChromaInterpolation, TheFallbackFlagRepeatsTheEarlierInputForTheFirstFrameOnly)
{
    BlendModel model({8, 4}, 4, 70);
    for (const int alpha : {64, 128, 192}) {
        model.alpha = alpha;
        // Only alpha 64 repeats prev; 128 and 192 give next. The expected picture starts at sample
        // (8, 8) of the input.
        EXPECT_EQ(Interpolate(model, 1), Crop(alpha == 64 ? model.prev : model.next, point(8), model.size)) << alpha;
    }
}

TEST(ChromaInterpolation, ALoneFallbackWeightReachesEveryBlockAroundItsCell)
{
    BlendModel model({8, 4}, 4, 70);
    // For 8 by 4 cells the last cell is (7, 3), so (9, 5) addresses the border of the weight map.
    for (const Size cell : {Size{0, 0}, {4, 3}, {9, 5}}) {
        // Clears the weight set for the previous cell, so that one alone is in force.
        model.fallback = Map(model.fallback.extent, 0);
        model.fallback.At(cell.x, cell.y) = 256;
        EXPECT_EQ(Interpolate(model), Plane::Of(model.size, [&](int x, int y) { return model.Output(x + 2, y + 2); }))
            << cell;
    }
}
