/*
 * Feeds drawn scenes frame by frame to an engine that reports moving objects, and checks on which
 * frame it does. The engine learns from the first frames of a sequence, picks an indoor or outdoor
 * mode from the change in the levels, and starts over after a detection. Its state runs on from
 * one Play call to the next, so a test resets it or relies on a detection to do so. The counting
 * heap tells the modes apart, because only the indoor one allocates.
 */
#include <gmock/gmock.h>

#include "frcAlgorithm/engine/engine.h"
#include "frcAlgorithm/imglib/edges.h"
#include "tests/support/clip.h"
#include "tests/support/grid.h"
#include "tests/support/host_heap.h"
#include "tests/support/log_capture.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

using Plane = Grid<uint8_t>;
using Scene = std::function<Plane(int frame)>;

constexpr Point<int> SIZE{320, 256};
constexpr int NEVER = 1000;

// Stripes under a light that is dimmer on the first frame indoors. From frame `entry` on an object slides in.
Scene Stripes(bool indoor, int entry = NEVER)
{
    return [=](int frame) {
        return Plane::Of(SIZE, [=](int x, int y) {
            // The object is 8 pixels wide on frame `entry` and grows by 8 with each frame after
            // it.
            if (x < 8 * (frame - entry + 1) && y >= 100 && y < 140) return 250;
            // From 20 to 100 no level is shared between the two frames, so 2 x 320 x 256 = 163840
            // counts differ, well over the 75000 that still pass as outdoors.
            return (indoor && frame == 1 ? 20 : 100) + x % 16;
        });
    };
}

class MotionDetector : public testing::Test {
protected:
    // Uninitialize ends this second registration.
    MotionDetector() { nuv::CMMAllocator::RegisterAllocator(&heap.table); }
    ~MotionDetector() override { engine.Uninitialize(); }

    // An unpadded start succeeds as well, but leaves the detector without its buffers.
    int Start(bool padded = true)
    {
        engine.inputSize = {1280, padded ? 1080 : 720};
        engine.padFlag = padded;
        return engine.Initialize({1280, padded ? 1088 : 720}, 4.0f);
    }

    int Detect(const uint8_t* luma, Point<int> size, Point<int> corner = {})
    {
        // The call returns 0 even for arguments it refuses, so only this value can show a
        // detection.
        int32_t result = 0;
        EXPECT_EQ(engine.MotionDetection(corner.x, corner.y, luma, size.x, size.y, &result), 0);
        return result;
    }

    // The frames that gave a detection.
    std::vector<int> Play(const Scene& scene, int first, int last)
    {
        std::vector<int> detections;
        for (int frame = first; frame <= last; ++frame) {
            if (Detect(scene(frame).data(), SIZE)) detections.push_back(frame);
        }
        return detections;
    }

    LogCapture log;
    RegisteredHeap heap;
    // Declared last, so that it is destroyed before the heap and the log that it uses.
    Engine engine;
};

}  // namespace

TEST(Edges, AreMagnitudesAbove200InsideTheMargin)
{
    const uint32_t square[] = {1, 2, 3, 4};
    uint32_t magnitudes[4];
    ASSERT_EQ(SobelOperator(square, 2, 2, magnitudes), FRC_OK);
    // Pixels outside the image count as 0, and the magnitude is |gx| + |gy|: for the first pixel
    // (2 x 2 + 4) + (2 x 3 + 4) = 18.
    EXPECT_THAT(magnitudes, ElementsAre(18, 16, 14, 12));

    const Grid<uint32_t> flat({12, 10});
    // A step of 50 gives 4 x 50 = 200, not yet an edge; 51 gives 204. It marks the columns on both
    // sides of it, and a margin of 3 leaves 4 rows, so column 6 yields 2 x 4 edges. At columns 3
    // and 9 one of the two marked columns lies in the margin.
    for (const auto& [column, height, edges] : {std::array{6, 50, 0}, {6, 51, 8}, {3, 51, 4}, {9, 51, 4}}) {
        const auto step = Grid<uint32_t>::Of({12, 10}, [c = column, h = height](int x, int) { return x < c ? 0 : h; });
        EXPECT_EQ(ComputeEdge(step.data(), flat.data(), 12, 10), edges) << column << " " << height;
    }
}

TEST_F(MotionDetector, TheLearnedMaximumDiscardsOneOutlier)
{
    // 4000 is four times the runner-up and is discarded, while 3999 is kept. Where only zeros
    // remain the result is 1.
    for (const auto& [largest, second, expected] : {std::array{500, 0, 1}, {4000, 1000, 1000}, {3999, 1000, 3999}}) {
        MetricWindow values{largest, 0, second};
        EXPECT_EQ(ComputeMaxResult(values), expected);
    }
}

TEST_F(MotionDetector, OutdoorsMotionTakesTwoSuspectFramesOrAJump)
{
    // At a maximum of 10000 a metric of 90000 is suspect and 89999 is not, so the latter breaks
    // the run and the report waits for two in a row. INT32_MAX must still count as suspect.
    const struct {
        int maxResult;
        std::vector<int> metrics, decisions;
    } cases[] = {{10000, {90000, 89999, 90000, 90000}, {0, 0, 0, 1}},
                 {1, {1000, 1000, 1001, INT32_MAX}, {0, 0, 0, 1}},
                 {15000, {40000, 40000}, {0, 0}},
                 {20000, {48000, 47999, 48000, 48000}, {0, 0, 0, 1}},
                 {500001, {700001, 700002}, {0, 1}},
                 {500000, {800000}, {0}}};
    for (const auto& c : cases) {
        // A metric of 0 is not suspect, so this clears what the case before left behind.
        engine.OutdoorDecision(0, 0);
        std::vector<int> decisions;
        for (const int metric : c.metrics) decisions.push_back(engine.OutdoorDecision(metric, c.maxResult));
        EXPECT_EQ(decisions, c.decisions) << c.maxResult;
    }
}

TEST_F(MotionDetector, AnObjectIsReportedOnItsSecondFrameAndTheSequenceRestarts)
{
    ASSERT_EQ(Start(), FRC_OK);
    for (const bool indoor : {false, true}) {
        const int calls = heap.calls;
        EXPECT_THAT(Play(Stripes(indoor), 1, 30), IsEmpty());
        engine.ResetFrameNo();
        // The detection at the end of the first round sets the count to 0, so the second needs no
        // reset.
        for (const int entry : {20, 13}) {
            EXPECT_THAT(Play(Stripes(indoor, entry), 1, entry + 1), ElementsAre(entry + 1)) << indoor;
            EXPECT_EQ(engine.frameCount, 0);
        }
        EXPECT_EQ(heap.calls != calls, indoor);
    }
}

TEST_F(MotionDetector, IndoorsTheBaselineFollowsASceneThatCalmsDown)
{
    ASSERT_EQ(Start(), FRC_OK);
    // The stripes shake while they are learned. Later one row of them does, which changes no histogram and no edge.
    const auto scene = [](int entry) {
        return [=](int frame) {
            return Plane::Of(SIZE, [=](int x, int y) {
                const bool shakes = frame <= 12 || (frame >= entry && y == 50);
                return (frame == 1 ? 20 : 100) + (x + (shakes ? frame % 2 * 8 : 0)) % 16;
            });
        };
    };
    // Soon after the shaking of the first 12 frames the single row goes unnoticed. Once the calm
    // frames 13 to 24 have lowered the baseline, the same row is reported.
    EXPECT_THAT(Play(scene(15), 1, 20), IsEmpty());
    engine.ResetFrameNo();
    EXPECT_THAT(Play(scene(25), 1, 26), ElementsAre(26));
}

TEST_F(MotionDetector, TheWholeFrameChoosesTheModeAndTheWindowStaysInside)
{
    ASSERT_EQ(Start(), FRC_OK);
    // 37500 pixels leave bin 0 for bin 9, a difference of 75000, which is still outdoors; one more
    // makes it 75002.
    for (const int changed : {37500, 37501}) {  // each counts in two bins
        Plane plane({1920, 1080});
        engine.ResetFrameNo();
        const int calls = heap.calls;
        Detect(plane.data(), plane.extent);
        std::fill_n(plane.begin(), changed, 9);
        // The window of 240 x 240 is moved inside the frame: x from -5 to 0, and y from 2000 to
        // 1080 - 240 = 840.
        Detect(plane.data(), plane.extent, {-5, 2000});
        EXPECT_EQ(heap.calls != calls, changed == 37501);  // only the indoor mode allocates
    }
    EXPECT_EQ(log.Count("Ymin:840,ymax:1079.Xmax:239,xmin:0"), 2);
}

TEST_F(MotionDetector, WithoutItsBuffersNothingIsCounted)
{
    EXPECT_THAT(Play(Stripes(false), 1, 3), IsEmpty());
    ASSERT_EQ(Start(false), FRC_OK);
    EXPECT_THAT(Play(Stripes(false, 13), 1, 15), IsEmpty());
    EXPECT_EQ(engine.frameCount, 0);
}

TEST_F(MotionDetector, TheGapLeftByBadArgumentsIsNoJump)
{
    ASSERT_EQ(Start(), FRC_OK);
    const Scene pan = [](int frame) { return Plane::Of(SIZE, [=](int x, int) { return (x + frame) % 16 * 16; }); };
    EXPECT_THAT(Play(pan, 1, 13), IsEmpty());
    // A single byte, so the sizes below have to be refused before further pixels are read.
    const uint8_t sample = 0;
    EXPECT_EQ(Detect(nullptr, SIZE), 0);
    for (const Point<int> size : {Point<int>{239, 240}, {240, 239}, point(INT32_MIN)}) {
        EXPECT_EQ(Detect(&sample, size), 0);
    }
    EXPECT_EQ(engine.MotionDetection(0, 0, pan(18).data(), SIZE.x, SIZE.y, nullptr), 0);
    EXPECT_THAT(Play(pan, 19, 21), IsEmpty());
    // The 13 + 3 frames count as 15 because frame 19 only serves as the predecessor of frame 20.
    // Compared with frame 13 it would have been a jump of 6 pixels, more than the 5 for which
    // frame 26 is reported.
    EXPECT_EQ(engine.frameCount, 15);
    EXPECT_THAT(Play(pan, 26, 26), ElementsAre(26));
}

TEST_F(MotionDetector, AForeignFrameCountStartsANewSequence)
{
    ASSERT_EQ(Start(), FRC_OK);
    for (const int count : {1, 2, 12, 500, -7, INT32_MAX}) {
        engine.frameCount = count;
        EXPECT_THAT(Play(Stripes(true, 15), 1, 16), ElementsAre(16)) << count;
    }
}

TEST_F(MotionDetector, EachFailedAllocationSkipsOnlyItsFrame)
{
    ASSERT_EQ(Start(), FRC_OK);
    const size_t held = heap.bytesHeld;
    const Scene scene = Stripes(true, 18);
    for (const auto& [frame, temporaries] : {std::pair{2, 1}, {3, 9}, {12, 9}, {14, 9}}) {
        for (int failing = 1; failing <= temporaries; ++failing) {
            SCOPED_TRACE(testing::Message() << frame << " " << failing);
            Play(scene, 1, frame - 1);
            // Picks one allocation of the next frame to fail. Frame 2 makes one allocation, the
            // other frames tried make nine each.
            heap.failAt = heap.calls + failing;
            EXPECT_THAT(Play(scene, frame, frame), IsEmpty());
            EXPECT_EQ(engine.frameCount, frame - 1);
            heap.failAt = 0;
            // The object that enters on frame 18 is still reported on its second frame, and that
            // detection restarts the count for the next round.
            EXPECT_THAT(Play(scene, frame + 1, 19), ElementsAre(19));
            EXPECT_EQ(heap.bytesHeld, held);
        }
    }
}
