/*
 * Checks two maps derived from how well several vector fields agree: a blend factor per cell and a
 * selection per cell. The fixture holds the fields, null at first, and both maps, filled with a
 * value the node does not produce here. A test changes some fields, calls Select() with a phase
 * and a flag, and reads the maps. The two read functions are also called directly, to pin down
 * where along a vector they look.
 */
#include "frcAlgorithm/engineering/selector.h"

#include "tests/support/log_capture.h"
#include "tests/support/stage.h"

namespace {

constexpr Size CELLS{9, 6};
constexpr uint16_t UNWRITTEN = 999;

struct Selector : testing::Test {
    int Select(uint16_t alpha, uint8_t indoor = 0)
    {
        const Matrix<MotionVector> before = prevPairBck.View(), after = nextPairFwd.View();
        const InterpolatorSettings settings = CReferenceInterpolator().GetFixedParams();
        const Size cell = point(8), frame = CELLS * 8;
        Map scratch({Area(CELLS), 8});
        CComputeInterSelector node;
        node.SetParameter({fwd.data(), bck.data(), fwdMedian.data(), bckMedian.data(), &before, &after, alpha,
                           selection.data(), fuzzyFactor.data(), &cell, CELLS, &frame, &settings, scratch.data(),
                           indoor});
        return node.Process();
    }

    Field fwd{CELLS}, bck{CELLS}, fwdMedian{CELLS}, bckMedian{CELLS}, prevPairBck{CELLS}, nextPairFwd{CELLS};
    Map selection{CELLS, UNWRITTEN}, fuzzyFactor{CELLS, UNWRITTEN};
};

}  // namespace

TEST_F(Selector, LeansAwayFromTheVectorAndTheSideThatDisagree)
{
    // An offset of 16 moves the middle value of 128 by 30. The factor rises with either forward
    // field and falls with either backward one; the selection rises with fwdMedian and prevPairBck
    // and falls with the other two. Equal pulls in opposite directions cancel out, which leaves
    // 128.
    const struct {
        short fwdMedian, nextPairFwd, bckMedian, prevPairBck;
        int alpha, fuzzyFactor, selection;
    } cases[] = {
        {0, 0, 0, 0, 64, 128, 128},
        {16, 0, 0, 0, 64, 158, 158},
        {0, 16, 0, 0, 128, 158, 98},
        {0, 0, 16, 0, 192, 98, 98},
        {0, 0, 0, 16, 64, 98, 158},
        // Four times these sums do not fit 16 bits.
        {4500, 4500, 0, 0, 64, 256, 128},
        {0, 0, 4500, 4500, 64, 0, 128},
        {4500, 0, 0, 4500, 64, 128, 256},
        {0, 4500, 4500, 0, 64, 128, 0},
        // At the ends of the interval the phase prevails.
        {16, 0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 255, 249, 249},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        fwdMedian = Field(CELLS, {c.fwdMedian, 0});
        nextPairFwd = Field(CELLS, {c.nextPairFwd, 0});
        // The backward offsets lie along y and the forward ones along x, so both components have
        // to count.
        bckMedian = Field(CELLS, {0, c.bckMedian});
        prevPairBck = Field(CELLS, {0, c.prevPairBck});
        ASSERT_EQ(Select(c.alpha), FRC_OK);
        EXPECT_THAT(fuzzyFactor, Each(c.fuzzyFactor));
        EXPECT_THAT(selection, Each(c.selection));
    }
}

TEST_F(Selector, SmoothsOverThreeAndFiveCellsAndMakesNoSelectionIndoors)
{
    fwdMedian.At(4, 3) = {133, 0};  // a distance of 128
    ASSERT_EQ(Select(128, 1), FRC_OK);
    // The disturbance reaches one cell to either side in the factor and two in the selection
    // below.
    EXPECT_THAT(fuzzyFactor.Row(3), ElementsAre(128, 128, 128, 160, 212, 160, 128, 128, 128));
    EXPECT_THAT(selection, Each(UNWRITTEN));
    ASSERT_EQ(Select(128), FRC_OK);
    EXPECT_THAT(selection.Row(3), ElementsAre(128, 128, 134, 152, 164, 152, 134, 128, 128));
}

TEST_F(Selector, TheFieldsAreReadAtTheVectorsEndsAndAreNullOutside)
{
    // The vector spans two cells. At a phase of 64 its ends lie half a cell back and one and a
    // half ahead, so column 7 reads at 8.5, halfway between the last cell and null, and differs by
    // half the length, 123. Column 8 reads pure null and differs by 246.
    const Field v(CELLS, {256, 0});
    Map source(CELLS), destination(CELLS);
    // The inverse function at 256 - 64 = 192 must give the same reading.
    for (const auto& [read, alpha] : {std::pair{&ReadProjection, 64}, {&ReadProjectionInv, 192}}) {
        ASSERT_EQ(read(v.data(), v.data(), v.data(), source.data(), destination.data(), alpha, CELLS), FRC_OK);
        EXPECT_THAT(source.Row(5), ElementsAre(123, 0, 0, 0, 0, 0, 0, 0, 0));
        EXPECT_THAT(destination.Row(5), ElementsAre(0, 0, 0, 0, 0, 0, 0, 123, 246));
    }
}

TEST_F(Selector, APhaseOutsideTheIntervalFailsTheNode)
{
    const LogCapture log;
    // A phase of 255 still passes in the table above, so 256 is the first to fail.
    EXPECT_EQ(Select(256), -997);
    EXPECT_EQ(log.Count("alpha error!"), 2);
}
