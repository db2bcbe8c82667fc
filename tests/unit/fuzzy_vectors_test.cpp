/*
 * Runs the node that blends a forward field with a negated backward one and checks the two fields
 * it writes, border included.
 */
#include "frcAlgorithm/engineering/fuzzy_vectors.h"

#include "tests/support/stage.h"

TEST(FuzzyVectors, TheBlendedMotionIsSplitAtThePhaseAndRepeatedInTheBorder)
{
    // The factor is the share of the negated backward vector in 256ths, so 0 and 256 each ignore
    // one input. In the second case 16 and 0 blend to 8, which a phase of 128 splits into -4 and
    // 4.
    const struct {
        MotionVector fwd, bck;
        uint16_t factor;
        int16_t alpha;
        MotionVector toPrev, toNext;
    } cases[] = {
        {{32, -16}, {-32, 16}, 77, 64, {-8, 4}, {24, -12}},
        {{16, 0}, {0, 0}, 128, 128, {-4, 0}, {4, 0}},
        {{-1, 2}, {500, 500}, 0, 64, {0, -1}, {-1, 2}},
        {{2048, -1536}, {2048, -1536}, 256, 192, {1536, -1152}, {-512, 384}},
    };
    const Size cells{9, 3};
    for (const auto& c : cases) {
        // The outputs start at 77 so that a cell the node misses shows up.
        Field fwd(cells), bck(cells), toPrev(Bordered(cells, 1), {77, 77}), toNext = toPrev;
        fwd.back() = c.fwd;
        bck.back() = c.bck;
        const Map factor(cells, c.factor);
        RunNode<CFuzzyMotionVector>(FuzzyVectorParams{toPrev.data(), toNext.data(), fwd.data(), bck.data(),
                                                      factor.data(), c.alpha, cells.x, cells.y});
        // Cell (8, 2) lands at (9, 3) of the bordered field and is repeated to the right, below
        // and in the corner.
        const auto inLastCorner = [&](MotionVector v) {
            return Field::Of(toPrev.extent,
                             [&](int x, int y) { return x >= cells.x && y >= cells.y ? v : nullVector; });
        };
        EXPECT_EQ(toPrev, inLastCorner(c.toPrev)) << c.fwd;
        EXPECT_EQ(toNext, inLastCorner(c.toNext)) << c.fwd;
    }
}
