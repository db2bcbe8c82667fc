/*
 * Refines vectors of 16 pixel blocks to cells of half that size and checks which candidate each
 * cell takes and how its match is measured. Refined does the whole run in its constructor, so a
 * test just states the blocks, the true motion and the flag, then reads the vectors and their
 * sads. Where the blocks agree there is a single candidate, which isolates the measuring; where
 * they differ, the choice between neighbours shows.
 */
#include "frcAlgorithm/engineering/refinement.h"

#include "tests/support/stage.h"

namespace {

// Refines `blocks` between two pictures, of which the second is the first moved by `shift` pixels.
struct Refined {
    Refined(Field blocks, Size shift, uint8_t indoor) : vectors(blocks.extent * 2), sad(vectors.extent)
    {
        Plane a = Picture(blocks.extent * 16), b = Picture(a.extent, -shift);
        Map qualities(blocks.extent);
        // The histograms are filled in beforehand, so nothing may rely on finding them empty.
        Grid<int32_t> histX({VECTOR_BINS, BANDS}, 99), histY = histX;
        const Motion motion(blocks.View(), qualities.View(), point(16));
        const Matrix<MotionVector> out = vectors.View();
        RunNode<CRefinerWarp>(RefinerParams{a.View(),
                                            b.View(),
                                            {},
                                            motion,
                                            {motion, motion, point(8)},
                                            &out,
                                            sad.data(),
                                            &indoor,
                                            histX.data(),
                                            histY.data()});
    }

    Field vectors;
    Grid<int16_t> sad;
};

}  // namespace

TEST(Refinement, AVectorIsMeasuredAtTheNearestPixelInEveryDirection)
{
    // Vectors count in sixteenths of a pixel and halves round upwards: -8 gives 0, 8 gives 1, -24
    // gives -1 and -25 gives -2.
    const struct {
        MotionVector vector;
        Size pixels;
    } cases[] = {
        {{-8, 23}, {0, 1}}, {{-16, 8}, {-1, 1}}, {{-24, -25}, {-1, -2}}, {{-25, -16}, {-2, -1}}, {{7, -9}, {0, -1}}};
    for (const auto& c : cases) {
        const Refined refined(Field({4, 3}, c.vector), c.pixels, 1);
        EXPECT_THAT(refined.vectors, Each(c.vector));
        // The outer ring of cells is left out, because its match reaches beyond the picture, where
        // the samples differ from the moved ones.
        EXPECT_THAT(Crop(refined.sad, {1, 1}, {6, 4}), Each(0)) << c.vector;
    }
}

TEST(Refinement, WhatLiesOutsideThePictureRepeatsItsEdge)
{
    Plane picture = Picture({64, 32});
    // The last two shifts exceed the picture of 64 by 32, so there each sample is compared with a
    // single corner sample.
    for (const Size pixels : {Size{-3, 5}, {11, -9}, {128, 96}, {-128, -96}}) {
        Grid<int16_t> expected({8, 4});
        for (int i = 0; i < Area(picture.extent); ++i) {
            const Size at{i % 64, i / 64};
            expected.At(at.x / 8, at.y / 8) +=
                abs(picture[i] - picture.At(std::clamp(at.x + pixels.x, 0, 63), std::clamp(at.y + pixels.y, 0, 31)));
        }
        EXPECT_EQ(Refined(Field({4, 2}, MotionVector::Of(pixels.x, pixels.y) * 16), {}, 1).sad, expected) << pixels;
    }
}

TEST(Refinement, OfEqualMatchesTheFirstNeighbourWins)
{
    // All of these round to no motion. Above the first row, and left of the first column, stands the block itself.
    Refined refined(Field::Of({4, 3}, MotionVector::Of<int>), {}, 1);
    EXPECT_EQ(refined.vectors.At(4, 4), (MotionVector{1, 1}));
    EXPECT_EQ(refined.vectors.At(4, 0), (MotionVector{2, 0}));
    EXPECT_EQ(refined.vectors.At(0, 4), (MotionVector{0, 2}));
}

TEST(Refinement, EveryNeighbourIsTriedWhereverTheOthersRepeat)
{
    // Only the neighbour at `at` of the middle block moves the picture; the others repeat one or two wrong vectors.
    const MotionVector right = MotionVector::Of(2, 1) * 16;
    const MotionVector wrong[] = {nullVector, MotionVector::Of(-2, 0) * 16};
    // With one kind the eight others are all alike, with two they alternate. Skipping repeated
    // candidates must not skip the odd one out in either pattern.
    for (const int kinds : {1, 2}) {
        for (int at = 0; at < 9; ++at) {
            const Field blocks =
                Field::Of({3, 3}, [&](int x, int y) { return y * 3 + x == at ? right : wrong[(y * 3 + x) % kinds]; });
            EXPECT_THAT(Crop(Refined(blocks, {2, 1}, 1).vectors, {2, 2}, {2, 2}), Each(right)) << kinds << at;
        }
    }
}

TEST(Refinement, OnlyAnOutdoorPairTriesThePeaksOfItsBand)
{
    const Field blocks = Field::Of({8, 8}, [](int x, int y) { return MotionVector::Of(x < 2 && y < 4 ? 130 : 0, 0); });
    Refined outdoor(blocks, {8, 0}, 0), indoor(blocks, {8, 0}, 1);
    // Block (1, 7) has no neighbour with the vector 130, so the 128 can only come from the
    // histogram, which is coarser. Cell 4 already belongs to the next band and finds no such peak.
    EXPECT_EQ(outdoor.vectors.At(3, 15), (MotionVector{128, 0}));
    EXPECT_EQ(outdoor.vectors.At(4, 15), nullVector);
    EXPECT_EQ(indoor.vectors.At(3, 15), nullVector);
    // Block (2, 4) touches block (1, 3) diagonally and gets 130 from it without a histogram.
    EXPECT_EQ(indoor.vectors.At(5, 9), (MotionVector{130, 0}));
}
