/*
 * Runs the node on a uniform field and its negative and compares both score maps cell by cell. The
 * outputs start at -1, so a cell the node leaves out cannot pass for a score of 0.
 */
#include "frcAlgorithm/engineering/occlusion.h"

#include "tests/support/stage.h"

namespace {

using Scores = Grid<int16_t>;
constexpr Size CELLS{9, 4};

// The forward and the backward map of a picture that moves by `v`.
std::vector<Scores> Occlusion(MotionVector v, const Scores& sad)
{
    Field fwd(CELLS, v), bck(CELLS, -v);
    std::vector<Field> padded(2, Field(Bordered(CELLS, OCCLUSION_FIELD_BORDER), {77, 77}));
    std::vector<Scores> out(2, Scores(CELLS, -1)), consistency = out, sadPadded(2, Scores(Bordered(CELLS, 1)));
    const Matrix<MotionVector> fields[] = {fwd.View(), bck.View()};
    const Matrix<int16_t> maps[] = {out[0].View(), out[1].View()};
    const Size cell = point(8), frame = CELLS * 8;
    RunNode<CComputeOccLusionWithSad>(OcclusionParams{
        fields, fields + 1, sad.data(), sad.data(), &cell, &frame, maps, maps + 1, padded[0].data(), padded[1].data(),
        sadPadded[0].data(), sadPadded[1].data(), consistency[0].data(), consistency[1].data()});
    return out;
}

}  // namespace

TEST(Occlusion, OnlyCellsThatLeaveThePictureScoreAndTheLessTheBetterTheyMatched)
{
    // A vector of 128 is one cell, 8 pixels in sixteenths. Its length of 128 x 123 / 256 = 61 caps
    // the score, which 2000 and 16320 both reach. At 64 the length is 30 and half a cell leaves,
    // which fits the 15.
    const struct {
        short x, sad, score;
    } cases[] = {{128, 2000, 61}, {128, 16320, 61}, {128, 1000, 31}, {128, 0, 0}, {64, 2000, 15}, {0, 2000, 0}};
    for (const auto& c : cases) {
        const auto inColumn = [&](int column) {
            return Scores::Of(CELLS, [&](int x, int) { return x == column ? c.score : 0; });
        };
        EXPECT_THAT(Occlusion({c.x, 0}, Scores(CELLS, c.sad)), ElementsAre(inColumn(8), inColumn(0)))
            << c.x << ' ' << c.sad;
    }
}

TEST(Occlusion, AMismatchCountsForItsCellAndThoseBelowAndToTheRight)
{
    Scores sad(CELLS), expected(CELLS);
    sad.At(3, 1) = 1024;
    // The longest vector scores (123 x 2048 + 51 x 1536) / 256 = 1290; 56 and 25 256ths of that.
    expected.At(3, 1) = 282;
    expected.At(4, 1) = expected.At(3, 2) = expected.At(4, 2) = 126;
    // The vector spans 128 by 96 pixels and the frame 72 by 32, so each cell leaves it and the
    // mismatch alone decides the scores.
    EXPECT_THAT(Occlusion({2048, 1536}, sad), Each(expected));
}
