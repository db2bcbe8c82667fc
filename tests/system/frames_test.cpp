// The pictures that come out of the C interface.
#include <gmock/gmock.h>

#include <unistd.h>

#include <cfenv>
#include <tuple>

#include "tests/support/grid.h"
#include "tests/support/log_capture.h"
#include "tests/system/fake_driver.h"
#include "tests/system/fresh_process.h"
#include "tests/system/known_clip.h"
#include "tests/system/lossy_signals.h"

namespace {

struct Expected {
    const char* name;
    Clip clip;
    uint32_t checksum;
};

void PrintTo(const Expected& expected, std::ostream* out)
{
    *out << expected.name;
}

Bytes Flat(Point<int> size, uint8_t level)
{
    return Bytes(Area(size) * 3 / 2, level);
}

Bytes Noise(Point<int> size, int seed)
{
    Bytes frame = Flat(size, 0);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = Scramble(i, seed);
    return frame;
}

// Of the luma away from the edges, in percent.
int ShareEqual(const Bytes& a, const Bytes& b, Point<int> size)
{
    constexpr int MARGIN = 64;
    int equal = 0;
    for (int y = MARGIN; y < size.y - MARGIN; ++y) {
        for (int x = MARGIN; x < size.x - MARGIN; ++x) equal += a[y * size.x + x] == b[y * size.x + x];
    }
    return 100 * equal / Area(Bordered(size, -MARGIN));
}

const Expected CHECKSUMS[] = {{"Outdoor720", {SMALL, {11, -4}, 30, 4}, 2724643978},
                              {"Outdoor1080", {LARGE, {-60, 35}, 30, 4}, 348900019},
                              {"Indoor720", {{1920, 720}, {1, 2}, 6, 4, 1}, 3246482556},
                              {"Indoor1080", {{1280, 1080}, {-5, -2}, 6, 4, 1}, 2086904537}};

}  // namespace

class Checksums : public testing::TestWithParam<Expected> {};

TEST_P(Checksums, HoldOnEveryMachine)
{
    InFreshProcess([] {
        const LogCapture log;
        const Clip& clip = GetParam().clip;
        CameraHost host(clip.size);
        ASSERT_EQ(host.Init(), FRC_OK);
        EXPECT_EQ(host.Play(clip, 6), GetParam().checksum);
        EXPECT_EQ(g_driver.Count(clip.flicker ? "blendCellNew" : "blendCellNewOut"), 9);
        EXPECT_LE(host.heap.peak, size_t{clip.size == SMALL ? 112u : 256u} << 20);
        EXPECT_EQ(host.Destroy(), FRC_OK);
        // Only pinning may complain, on a machine with few CPUs.
        for (const LogCapture::Line& line : log.Lines()) {
            EXPECT_TRUE(line.priority < platform::PRIORITY_WARN || line.text.find("setaffinity") != line.text.npos)
                << line.text;
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Frames, Checksums, testing::ValuesIn(CHECKSUMS));

class RoundingModes : public testing::TestWithParam<std::tuple<Expected, int>> {};

// The driver's threads start in algoInit and take the mode that the host's thread has then. One scene of each height
// is enough: before the library set its own mode, every other mode changed the flicker, and rounding up the motion.
TEST_P(RoundingModes, OfTheHostChangeNoByteAndAreGivenBack)
{
    InFreshProcess([] {
        const auto& [expected, mode] = GetParam();
        ASSERT_EQ(fesetround(mode), 0);
        CameraHost host(expected.clip.size);
        ASSERT_EQ(host.Init(), FRC_OK);
        EXPECT_EQ(fegetround(), mode);
        EXPECT_EQ(host.Play(expected.clip, 6), expected.checksum);
        EXPECT_EQ(fegetround(), mode);
    });
}

INSTANTIATE_TEST_SUITE_P(Frames, RoundingModes,
                         testing::Combine(testing::Values(CHECKSUMS[0], CHECKSUMS[3]),
                                          testing::Values(FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO)));

class LostWakeUps : public testing::TestWithParam<Expected> {};

// A C library that loses every signal sent while two or more threads wait may delay a node, but never stop a run.
TEST_P(LostWakeUps, CostTimeButNoByteAndStopNoStream)
{
    InFreshProcess([] {
        constexpr unsigned STREAM_SECONDS = 60;
        const Expected& expected = GetParam();
        alarm(STREAM_SECONDS);
        g_signals.loseCrowded = true;
        CameraHost host(expected.clip.size);
        ASSERT_EQ(host.Init(), FRC_OK);
        EXPECT_EQ(host.Play(expected.clip, 6), expected.checksum);
        EXPECT_EQ(host.Destroy(), FRC_OK);
        EXPECT_GT(g_signals.sent, 0) << "the stand-in for the C library's signals is not in place";
    });
}

INSTANTIATE_TEST_SUITE_P(Frames, LostWakeUps, testing::Values(CHECKSUMS[0], CHECKSUMS[1]));

class ALostWakeUp : public testing::TestWithParam<int> {};

// A worker that has been woken, but whose signal never arrives, is lost to the streams; the others do its work, and
// closing the pool reaches it all the same.
TEST_P(ALostWakeUp, BetweenWorkersCostsNoByteAndTheCloseStillEnds)
{
    InFreshProcess([] {
        constexpr unsigned STREAMS_SECONDS = 180;
        constexpr int FRAMES = 16;
        const Clip& clip = CHECKSUMS[0].clip;
        alarm(STREAMS_SECONDS);
        CameraHost host(clip.size);
        uint32_t checksums[2] = {};
        for (uint32_t& checksum : checksums) {
            ASSERT_EQ(host.Init(), FRC_OK);
            checksum = host.Play(clip, FRAMES);
            EXPECT_EQ(host.Destroy(), FRC_OK);
            g_signals.loseNth = GetParam();
        }
        EXPECT_EQ(checksums[1], checksums[0]);
        EXPECT_EQ(g_signals.lost, 1) << g_signals.wakeUps << " wake-ups between workers";
    });
}

INSTANTIATE_TEST_SUITE_P(Frames, ALostWakeUp, testing::Values(2, 3, 50));

FRESH_TEST(Frames, APanComesOutAtTheQuartersOfTheRightInterval)
{
    const Clip fast{LARGE, {8, -4}};
    const Clip slow{LARGE, {2, -1}};
    CameraHost host(LARGE);
    ASSERT_EQ(host.Init(), FRC_OK);
    for (int n = 0; n < 4; ++n) ASSERT_EQ(host.Feed(fast.Frame(n)), FRC_OK);
    for (const int interval : {1, 2}) {
        ASSERT_EQ(interval == 1 ? host.Feed(fast.Frame(4)) : host.Flush(), FRC_OK);
        for (int k = 0; k < 3; ++k) EXPECT_GE(ShareEqual(host.Output(k), slow.Frame(4 * interval + k + 1), LARGE), 98);
    }
}

FRESH_TEST(Frames, AStrobeIsRepeatedInsteadOfInterpolated)
{
    const Bytes frames[] = {Clip{SMALL}.Frame(0), Flat(SMALL, 255)};
    CameraHost host(SMALL);
    ASSERT_EQ(host.Init(), FRC_OK);
    for (int n = 0; n < 5; ++n) ASSERT_EQ(host.Feed(frames[n % 2]), FRC_OK);
    EXPECT_TRUE(host.Output(0) == frames[1]);
    EXPECT_TRUE(host.Output(1) == frames[0]);
    EXPECT_TRUE(host.Output(2) == frames[0]);
}

FRESH_TEST(Frames, AreTheSameOnOneCpuAndFromOtherDirt)
{
    ConfineToOneCpu();
    const LogCapture quiet;
    CameraHost host(SMALL);
    for (const uint8_t dirt : {0x00, 0xFF}) {
        host.heap.dirt = dirt;
        ASSERT_EQ(host.Init(), FRC_OK);
        EXPECT_EQ(host.Play(KNOWN_CLIP), KNOWN_CHECKSUM);
        host.Destroy();
    }
}

TEST(Frames, AreTheSameThroughBothVendorsWaysOfSharingMemory)
{
    for (const char* vendor : {"QUALCOMM", "ARM"}) {
        InFreshProcess([&] {
            g_driver.vendor = vendor;
            g_driver.hasImportExtension = true;
            CameraHost host(SMALL);
            host.heap.hasDescriptors = true;
            ASSERT_EQ(host.Init(), FRC_OK);
            EXPECT_EQ(host.Play(KNOWN_CLIP), KNOWN_CHECKSUM);
        });
    }
}

class HostilePictures : public testing::TestWithParam<Point<int>> {};

// The guards, and the sanitizers where they run, do most of the checking. Motion comes first, because after the
// first strobe the stream keeps to the small range.
TEST_P(HostilePictures, StayInsideEveryBufferAndGiveTheSameBytesTwice)
{
    InFreshProcess([] {
        const Point<int> size = GetParam();
        std::vector<Bytes> frames;
        Point<int> position{};
        for (const Point<int> step :
             {Point<int>{0, 0}, {128, 96}, {128, -96}, {-128, 96}, {-128, -96}, {300, 0}, {0, -200}}) {
            frames.push_back(Clip{size, position = position + step}.Frame(1));
        }
        frames.insert(frames.end(),
                      {Noise(size, 1), Noise(size, 2), Flat(size, 0), Flat(size, 255), Noise(size, 3), frames[0], {}});

        uint32_t sums[2] = {};
        for (uint32_t& sum : sums) {
            CameraHost host(size);
            host.heap.dirt = &sum == sums ? 0x80 : 0x7F;
            ASSERT_EQ(host.Init(), FRC_OK);
            for (const Bytes& frame : frames) {
                ASSERT_EQ(host.Feed(frame), FRC_OK);
                for (int k = 0; k < 3; ++k) sum = Checksum(host.Output(k).data(), frames[0].size(), sum);
            }
        }
        EXPECT_EQ(sums[0], sums[1]);
    });
}

INSTANTIATE_TEST_SUITE_P(Frames, HostilePictures,
                         testing::Values(SMALL, Point<int>{1920, 720}, Point<int>{1280, 1080}, LARGE));
