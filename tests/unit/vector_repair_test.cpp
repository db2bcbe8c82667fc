/*
 * Checks smoothing on two impulses and a constant plane, then motion repair on uniform inputs,
 * where one vector must fill the whole output.
 */
#include "frcAlgorithm/engineering/vector_repair.h"

#include "tests/support/stage.h"

using Scores = Grid<int16_t>;

TEST(VectorRepair, SmoothingIsBinomialAndMirroredAtTheEdges)
{
    const Size cells{9, 8};
    Scores impulses(cells), highest(cells, 32767), smoothImpulses(cells), smoothHighest(cells);
    impulses.At(0, 0) = impulses.At(5, 5) = 256;
    Grid<int32_t> scratch(cells);
    const Matrix<int16_t> curr = impulses.View(), ref = highest.View();
    RunNode<CSmoothingFilter>(
        SmoothingParams{&curr, &ref, smoothImpulses.data(), smoothHighest.data(), scratch.data()});
    // Weights 1 4 6 4 1 over 16 apply on both axes. Mirroring repeats the edge cell, so the corner
    // weighs 6 + 4 = 10 per axis: 256 * 10 * 10 / 256 = 100.
    EXPECT_THAT(smoothImpulses.Row(0), ElementsAre(100, 50, 10, 0, 0, 0, 0, 0, 0));
    EXPECT_THAT(smoothImpulses.Row(5), ElementsAre(0, 0, 0, 6, 24, 36, 24, 6, 0));
    // A plane at the int16_t maximum must neither wrap nor lose a unit to rounding.
    EXPECT_EQ(smoothHighest, highest);
}

TEST(VectorRepair, ThePullGrowsWithTheOcclusionAndWithItsLeadOverTheReference)
{
    // A pull of 256 lands on the negated reference. An own score of 40 is 8 above the 32 passed in
    // and gives 64; no lead gives 0.
    const struct {
        short own, reference, pull;
    } cases[] = {{32, 0, 0},    {40, 0, 64},     {64, 0, 256},   {200, 190, 102},
                 {200, 300, 0}, {135, 127, 128}, {136, 128, 120}};
    const Size cells{9, 3};
    // The negated reference lies 256 further on both axes.
    Field curr(cells, {100, -100}), ref(cells, {-356, -156});
    const Matrix<MotionVector> currView = curr.View(), refView = ref.View();
    for (const auto& c : cases) {
        for (const int padFlag : {0, 1}) {
            const Scores own(cells, c.own), reference(cells, c.reference);
            Field out(Bordered(cells, 1 + padFlag));
            RunNode<CRepairSimpleMotion>(
                RepairParams{own.data(), reference.data(), 32, &currView, &refView, out.data(), padFlag});
            EXPECT_THAT(out, Each(MotionVector::Of(100 + c.pull, c.pull - 100))) << c.own << ' ' << c.reference;
        }
    }
}
