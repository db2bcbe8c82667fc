/*
 * Runs the motion estimator on clips with a known shift, and tests its parts separately: the
 * random steps, the merging of a pair of fields, the cost of a block, the choice of the best
 * candidate, the coherence of neighbours and the dominant vectors. The tests of the whole
 * estimator load frames into the two slots of an EstimatorRig and read the merged fields. Those of
 * the parts mostly use inputs small enough to follow by hand. Two checksums pin exact vectors, so
 * a change in the arithmetic can show there even if the known shifts are still found.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <tuple>

#include "frcAlgorithm/motion/blockME/FixedPoint/matching.h"
#include "frcAlgorithm/motion/blockME/FixedPoint/padding.h"
#include "frcAlgorithm/motion/blockME/FixedPoint/temporal_candidates.h"
#include "tests/support/estimator_rig.h"
#include "tests/support/grid.h"
#include "tests/support/host_heap.h"

using Size = Point<int>;
using testing::ElementsAre;

namespace {

// Away from the edges, where the picture has come in or gone out.
int PercentEqualTo(const Matrix<MotionVector>& field, MotionVector expected)
{
    constexpr int MARGIN = 8;
    int equal = 0;
    for (int y = MARGIN; y < field.height - MARGIN; ++y) {
        equal += std::count(&field.At(MARGIN, y), &field.At(field.width - MARGIN, y), expected);
    }
    return 100 * equal / Area(Bordered(field.Size(), -MARGIN));
}

uint32_t EstimateThreePairs(Size size, bool wide)
{
    const Clip clip{size, {9, -5}, 20, 3};
    EstimatorRig rig(size, wide);
    rig.Load(0, clip.Frame(0));
    uint32_t sum = 0;
    // Only the new frame of a pair is loaded, over the one no longer needed. Estimate gets the
    // slot of the older frame: for n = 1 the new one is in slot 1 and the old one in slot 0.
    for (int n = 1; n <= 3; ++n) {
        rig.Load(n % 2, clip.Frame(n));
        rig.Estimate(1 - n % 2);
        for (const MotionField* field : {&rig.motion.fwd, &rig.motion.bck}) {
            sum = Checksum(field->merged.vectors.data, Area(size / 16) * sizeof(MotionVector), sum);
        }
    }
    return sum;
}

}  // namespace

TEST(MotionEstimation, RecoversAKnownShiftInBothDirections)
{
    const Size size{1280, 720};
    for (const auto& [shift, smallRange] : {std::pair{Size{-5, 3}, false}, {{100, -70}, false}, {{27, -30}, true}}) {
        for (const bool wide : {false, true}) {
            EstimatorRig rig(size, wide, smallRange);
            // The search starts from the last pair's motion, so a fast pan is found by gathering speed.
            rig.Load(0, Clip{size}.Frame(0));
            // The pan grows by an eighth per round and keeps its full speed for the last two:
            // {100, -70} begins as {12, -8}.
            for (const int eighths : {1, 2, 3, 4, 5, 6, 7, 8, 8}) {
                rig.Load(1, Clip{size, shift * eighths / 8}.Frame(1));
                rig.Estimate();
            }
            const auto expected = MotionVector::Of(shift.x, shift.y) * SUBPIXELS;
            EXPECT_GE(PercentEqualTo(rig.motion.fwd.merged.vectors, expected), 99) << shift << wide;
            EXPECT_GE(PercentEqualTo(rig.motion.bck.merged.vectors, -expected), 99) << shift << wide;
        }
    }
}

TEST(MotionEstimation, TheSmallRangeHoldsWhateverTheMotion)
{
    const Size size{1280, 720};
    EstimatorRig rig(size, true, true);
    for (const int n : {0, 1}) rig.Load(n, Clip{size, {60, 50}}.Frame(n));
    rig.Estimate();
    const MotionVector* vectors = rig.motion.fwd.merged.vectors.data;
    // At 16 steps to the pixel 512 is 32 pixels, less than the 60 and 50 by which the clip moves.
    // The field has 1280 / 16 x 720 / 16 cells.
    EXPECT_TRUE(
        std::all_of(vectors, vectors + 80 * 45, [](MotionVector v) { return abs(v.x) <= 512 && abs(v.y) <= 512; }));
}

TEST(MotionEstimation, GivesTheSameVectorsEverywhereAndLeavesRandAlone)
{
    const RegisteredHeap dirtyBlocks;
    srand(7);
    // The first number after this seed. Seeded again, rand must still give it at the end, which it
    // would not if the estimator had drawn from it.
    const int next = rand();
    srand(7);
    EXPECT_EQ(EstimateThreePairs({1280, 720}, false), 2840647096u);
    EXPECT_EQ(EstimateThreePairs({1920, 1088}, true), 2617346798u);
    EXPECT_EQ(rand(), next);
}

TEST(MotionEstimation, TheGeneratorRestartsItsFixedSequence)
{
    RandomGenerator random;
    // Moves the generator on, so that Reseed has something to undo. The expected numbers are the
    // first that glibc's rand gives for seed 1.
    random.Next();
    random.Reseed();
    EXPECT_THAT((std::vector{random.Next(), random.Next(), random.Next()}),
                ElementsAre(1804289383, 846930886, 1681692777));
}

// The known steps end somewhere in the first 2^18; the generator must carry on from exactly there.
TEST(MotionEstimation, RestartedStepsAreTheGeneratorsBeyondTheKnownOnes)
{
    RandomSteps steps;
    // The largest radius comes back after another one, so a restart also has to replace steps made
    // for a different radius.
    for (const int radius : {RandomGenerator::MAX_RADIUS, 2, RandomGenerator::MAX_RADIUS}) {
        steps.Next();
        steps.Restart(radius);
        RandomGenerator random;
        int differing = 0;
        for (int i = 0; i < 1 << 18; ++i) differing += steps.Next() != random.RandomVector(radius);
        EXPECT_EQ(differing, 0) << "radius " << radius;
    }
}

TEST(MotionEstimation, ATieGoesToTheNullVectorAndScalingKeepsTheRange)
{
    MotionField field;
    ASSERT_TRUE(field.Realloc({32, 16}, point(16), point(16), point(8)));
    // In cell 0 the first vector wins with 9 against 10, lower being better; in cell 1 both have
    // 10 and the null vector wins. The -100 lies within the limit and becomes -1536 only because
    // scaling comes before clamping.
    for (const int x : {0, 1}) {
        field.pair.first.vectors.At(x, 0) = {3000, -100};
        field.pair.first.qualities.At(x, 0) = 9 + x;
        field.pair.second.vectors.At(x, 0) = nullVector;
        field.pair.second.qualities.At(x, 0) = 10;
    }
    ScaleClampMotionPair(field.pair.View(), 0);
    MergeMotionPair(field.pair.View(), field.merged.View());
    EXPECT_EQ(field.merged.vectors.At(0, 0), (MotionVector{2048, -1536}));
    EXPECT_EQ(field.merged.vectors.At(1, 0), nullVector);
}

TEST(MotionModel, GridsCoverTheFrameAndAFailedResizeEmptiesEveryView)
{
    EXPECT_EQ(GetMotionSize({17, 16}, point(16)), (Size{2, 1}));
    EXPECT_EQ(GetMotionSize({-1, 10}, point(16)), point(0));
    // Cells of 6 do not divide blocks of 16, so there is no fine grid.
    EXPECT_EQ(GetFineSize({1920, 1088}, point(16), point(6)), point(0));
    const BlocksCalc base = MakeBlocksCalc(point(16), point(1), {1920, 1088}, 1, point(0), point(0));
    // Level 4 measures 120 x 68 pixels. The 8 x 5 blocks of 16 cover 128 x 80, and the offset is
    // the excess of 8 and 12 with a minus sign.
    EXPECT_EQ(MakeLevelBlocksCalc(base, 4).count, (Size{8, 5}));
    EXPECT_EQ(MakeLevelBlocksCalc(base, 4).offset, (Size{-8, -12}));

    MotionField field;
    ASSERT_TRUE(field.Realloc({64, 64}, point(4), point(32), point(2)));
    // After the refusal the views must not point at memory of the old size. The field itself stays
    // usable, and the next Resize succeeds without a Realloc.
    EXPECT_FALSE(field.Resize({200, 64}, point(16), point(4)));
    EXPECT_FALSE(field.merged.vectors.data || field.pair.second.qualities.data || field.cellVectors.data);
    ASSERT_TRUE(field.Resize({64, 32}, point(16), point(8)));
    EXPECT_EQ(field.cellQuality.Size(), (Size{8, 4}));
}

TEST(Matching, TheCostIsTheScaledMeanDifferenceOverEighteenPixels)
{
    Grid<uint8_t> black(point(18));
    // A mean difference of 1 costs 257, because 255 x 257 = 65535 uses the 16-bit range in full.
    // The sum covers 18 x 18 = 324 pixels.
    for (const auto& [difference, cost] : {std::pair{0, 0}, {1, 257}, {255, 65535}}) {
        Grid<uint8_t> other(point(18), difference);
        EXPECT_EQ(BlockMatcher(black.View(), other.View(), {0, 0}).BlockMatchCost(nullVector), cost);
        EXPECT_EQ(NeonSad18x18(black.data(), other.data(), 18, 18), 324 * difference);
    }
}

// The first eight rows differ by 1, their last two columns by 3: 8 x (16 + 6) = 176. The other ten rows differ by 2:
// 360 more.
TEST(Matching, ASumStopsAfterEightRowsOnlyWhereTheyAloneSettleIt)
{
    Grid<uint8_t> black(point(18));
    const Grid<uint8_t> other = Grid<uint8_t>::Of(point(18), [](int x, int y) { return y >= 8 ? 2 : x >= 16 ? 3 : 1; });
    const Block18x18 block(black.data(), 18);
    for (const auto& [least, sum] : {std::pair{0u, 176}, {176u, 176}, {177u, 536}, {UINT32_MAX, 536}}) {
        std::vector<int> asked;
        const auto settled = [&, least = least](int part) {
            asked.push_back(part);
            return static_cast<uint32_t>(part) >= least;
        };
        EXPECT_EQ(block.Sad(other.data(), 18, settled), sum) << least;
        // The question is put once, with the sum of the first eight rows, whether or not the
        // answer ends the work.
        EXPECT_THAT(asked, ElementsAre(176));
    }
    EXPECT_EQ(block.Sad(other.data(), 18), 536);
}

TEST(Matching, ASumCostsLessExactlyBelowTheLeastSumOfThatCost)
{
    // LeastSadCosting has to invert SadCost exactly at each boundary: its sum reaches the cost and
    // the sum one below does not. Where it gives 0 there is no smaller sum to try.
    for (int cost = 0; cost <= FRC_FIXED_QUALITY_WORST; ++cost) {
        const uint32_t least = LeastSadCosting(cost);
        ASSERT_GE(SadCost(least), cost);
        if (least > 0) {
            ASSERT_LT(SadCost(least - 1), cost);
        }
    }
}

TEST(Matching, EqualVectorsGiveTheFirstOfThemTheirLargestWeight)
{
    MeCandidateList list;
    const MotionVector a{16, 0}, b{0, -16}, c{32, 32};
    const std::pair<MotionVector, uint16_t> added[] = {{a, 1}, {b, 5}, {a, 3}, {c, 2}, {b, 9}, {a, 4}};
    for (const auto& [vector, weight] : added) list.Add(vector, weight);
    // Bits 0, 1 and 3 mark the first a, b and c. The first a gets the largest of 1, 3 and 4 and
    // the first b the larger of 5 and 9, while the repeats keep their own weights.
    EXPECT_EQ(list.MergeRepeats(), 0b1011u);
    EXPECT_THAT(std::vector<uint16_t>(list.weights, list.weights + list.count), ElementsAre(4, 9, 3, 2, 9, 4));
}

TEST(Matching, VectorsAreRoundedAndKeptInsideTheImage)
{
    const auto clamped = [](Size pos, MotionVector v) {
        const VectorQuad quad = RoundClampVector({pos, {104, 704}, VectorLimit(false)}, SplatQuad(v));
        return MotionVector{quad[0], quad[1]};
    };
    // Components are rounded to multiples of 16, with halves going away from zero. In the last
    // case x = 112 has to come back to 104, 8 pixels or -128. The 3200 would end at y = 600,
    // inside 704, but is cut to the vector limit of 1536.
    EXPECT_EQ(clamped({16, 16}, {8, -8}), (MotionVector{16, -16}));
    EXPECT_EQ(clamped({16, 16}, {7, -7}), nullVector);
    EXPECT_EQ(clamped({0, 0}, {-32, -32}), nullVector);
    EXPECT_EQ(clamped({112, 400}, {0, 3200}), (MotionVector{-128, 1536}));
}

TEST(Matching, TheFirstOfTheBestScoresWins)
{
    // In the last two cases the weight of 101 wins at cost 200 but not at 900: 100 x (65535 - 100)
    // = 6543500 lies between 101 x 65335 = 6598835 and 101 x 64635 = 6528135.
    const struct {
        uint16_t costs[2], weights[2];
        int best;
    } cases[] = {{{100, 100}, {100, 100}, 0},
                 {{65535, 65535}, {100, 101}, 1},
                 {{200, 100}, {101, 100}, 0},
                 {{900, 100}, {101, 100}, 1}};
    for (const auto& c : cases) {
        PlacedCandidate best({c.costs[0], c.weights[0], {0, 0}});
        best.Offer({c.costs[1], c.weights[1], {1, 0}}, 1);
        EXPECT_EQ(best.Best().vector.x, c.best);
    }
}

// Places 2 and 4 rank highest, and equally: 100 x (65535 - 59071) = 101 x (65535 - 59135).
TEST(Matching, InAnyOrderTheEarliestPlaceOfTheBestRankWins)
{
    const MeCandidate placed[] = {
        {60000, 100, {1, 0}}, {59071, 100, {2, 0}}, {60000, 101, {3, 0}}, {59135, 101, {4, 0}}};
    // Has to start sorted, or next_permutation would not go through all 24 orders.
    int order[] = {1, 2, 3, 4};
    do {
        PlacedCandidate best({FRC_FIXED_QUALITY_WORST, 0, nullVector});
        for (const int place : order) best.Offer(placed[place - 1], place);
        EXPECT_EQ(best.Best().vector.x, 2) << order[0] << order[1] << order[2] << order[3];
        // Place 4 ties with place 2, which is held, and loses as the later one; offered at place 1
        // the same candidate would win.
        EXPECT_TRUE(best.Keeps(placed[3], 4));
        EXPECT_FALSE(best.Keeps(placed[3], 1));
    } while (std::next_permutation(std::begin(order), std::end(order)));

    PlacedCandidate unranked({FRC_FIXED_QUALITY_WORST, 0, nullVector});
    // This only equals the starting candidate, which is therefore kept although the offer has
    // place 1.
    unranked.Offer({FRC_FIXED_QUALITY_WORST, 0, {5, 0}}, 1);
    EXPECT_EQ(unranked.Best().vector, nullVector);
}

TEST(Matching, WithNoCostAWeightAndPlaceKeepTheBestExactlyAsTheirRankWould)
{
    constexpr MotionVector v{1, 0};
    for (const MeCandidate first : {MeCandidate{FRC_FIXED_QUALITY_WORST, 0, v}, {0, 100, v}, {300, 101, v}}) {
        const PlacedCandidate best(first);
        for (const uint16_t weight : {0, 1, 100, 101}) {
            for (const int place : {1, PlacedCandidate::LAST_PLACE}) {
                // No cost is lower than 0, so a candidate that loses even then can be dropped
                // before its cost is worked out.
                EXPECT_EQ(best.KeepsAtNoCost(weight, place), best.Keeps({0, weight, v}, place)) << weight << place;
            }
        }
    }
}

TEST(Matching, CoherenceSumsTheWeightsOfSimilarNeighbours)
{
    Grid<MotionVector> field({7, 5}, {1, 1});
    field.At(3, 2) = {5, 1};  // four pixels off; three would still count
    field.At(0, 4) = {4, 1};
    Grid<MotionVector> padded(Bordered(field.extent, 4));
    Grid<uint16_t> storage(Bordered(field.extent, 2));
    const auto row = [](const Matrix<uint16_t>& map) { return std::vector(map.Row(2), map.Row(2) + map.width); };
    // A cell counts 8 for itself, which is all that the odd one out at column 3 gets. The cells
    // beside it lose 4, and in the larger window those two columns away lose 2. Thanks to the
    // mirrored border the cells at the edge still reach the full 36 and 68.
    EXPECT_THAT(row(VectorCoherence3x3(MirrorPadVectorPlane(field.View(), padded.data(), 2), storage.data())),
                ElementsAre(36, 36, 32, 8, 32, 36, 36));
    EXPECT_THAT(row(VectorCoherence5x5Neon(MirrorPadVectorPlane(field.View(), padded.data(), 4), storage.data())),
                ElementsAre(68, 66, 64, 8, 64, 66, 68));
}

TEST(VectorDistribution, EachQuarterTakesItsLowestPeakOrItsPredecessors)
{
    VectorDistribution distribution;
    EXPECT_EQ(distribution.GetDominantVector(4, 2), nullVector);
    distribution.Analyse(5, 3);
    // With the flag false a vector is turned round, so (-30, 10) counts as (30, -10). Together
    // with (2, 20) in the same quarter the lower peak on each axis makes (2, -10). The vector with
    // 129 is left out whole, otherwise its -50 would win over 7.
    distribution.AddVector(2, 20, true, 0, 0, true);
    distribution.AddVector(-30, 10, false, 2, 1, true);
    distribution.AddVector(-7, 7, true, 3, 1, true);
    distribution.AddVector(129, -50, true, 3, 1, true);
    distribution.Analyse(5, 3);
    // The lower quarters received no vectors and take over those of the quarters above them. Cell
    // (5, 9) lies outside the grid of 5 x 3 and still belongs to the last quarter.
    for (const auto& [x, y, expected] : {std::tuple{0, 0, MotionVector{2, -10}}, {0, 2, {2, -10}}, {5, 9, {-7, 7}}}) {
        EXPECT_EQ(distribution.GetDominantVector(x, y), expected) << x << y;
        const VectorDistribution::Row row = distribution.RowOf(y);
        EXPECT_EQ(row.dominant[row.Region(x)], expected) << x << y;
    }
}
