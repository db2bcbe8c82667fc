// How the library ends with its host: at exit, from an exit handler, and in a forked child.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include "tests/support/log_capture.h"
#include "tests/system/fresh_process.h"
#include "tests/system/known_clip.h"

namespace {

constexpr int FAILED_DESTROY = 99;
constexpr int FRAME_COUNTS[] = {0, 3, 8};  // before any, in the warm-up, in the steady state
constexpr unsigned CHILD_SECONDS = 30;     // a child still there by then hangs, and the alarm ends it
constexpr int MAX_FORKS = 40;
constexpr int MAX_FORK_DELAY_US = 3000;

// The stream of the host in the child. It is never deleted, so that only the handler or the owner ends it.
CameraHost* g_host = nullptr;

void DestroyTheStream()
{
    if (g_host->Destroy() != FRC_OK) _exit(FAILED_DESTROY);
}

struct StreamOwner {
    ~StreamOwner() { DestroyTheStream(); }
};

void Start(int frames)
{
    g_host = new CameraHost(SMALL);
    if (g_host->Init() != FRC_OK) _exit(EXIT_FAILURE);
    for (int n = 0; n < frames; ++n) {
        if (g_host->Feed(KNOWN_CLIP.Frame(n)) != FRC_OK) _exit(EXIT_FAILURE);
    }
}

// A child that finds its parent's stream: it may not use it, nor start one of its own, but it may destroy it.
// Exits with HOST_EXIT_CODE if the library refuses and forgets as it should.
void LeaveTheParentsStream(CameraHost& host)
{
    alarm(CHILD_SECONDS);
    const int calls = host.heap.calls;
    const bool refused = host.Feed(KNOWN_CLIP.Frame(0)) == FRC_ERR_STATE && host.Flush() == FRC_ERR_STATE;
    const bool forgotten = host.Destroy() == FRC_OK && host.Destroy() == FRC_OK;
    const bool untouched = !host.HasOutput() && host.heap.calls == calls;
    exit(refused && forgotten && untouched && host.Init() == FRC_ERR_STATE ? HOST_EXIT_CODE : EXIT_FAILURE);
}

// Feeds ten frames of the known clip and flushes, forking a child that tries the stream before the frame `forkAt`.
uint32_t PlayForking(CameraHost& host, int forkAt)
{
    uint32_t sum = 0;
    for (int n = 0; n <= 10; ++n) {
        if (n == forkAt) {
            EXPECT_EQ(ExitStatusOf([&] { LeaveTheParentsStream(host); }), HOST_EXIT_CODE << 8) << n;
        }
        EXPECT_EQ(n < 10 ? host.Feed(KNOWN_CLIP.Frame(n)) : host.Flush(), FRC_OK);
        for (int k = 0; n >= 4 && k < 3; ++k) sum = Checksum(host.Output(k).data(), Area(SMALL) * 3 / 2, sum);
    }
    return sum;
}

// Each stream starts with a new engine, since a flush keeps some of the estimator's history.
void PlayAndFork()
{
    CameraHost host(SMALL);
    const auto play = [&](int forkAt) {
        EXPECT_EQ(host.Init(), FRC_OK);
        const uint32_t sum = PlayForking(host, forkAt);
        EXPECT_EQ(host.Destroy(), FRC_OK);
        return sum;
    };
    const uint32_t unforked = play(-1);
    for (const int forkAt : FRAME_COUNTS) EXPECT_EQ(play(forkAt), unforked) << forkAt;
}

// One thread plays while this one forks children at random moments, in mid-call as often as not. Each child exits
// through the handler, which destroys the stream.
void PlayWhileForking()
{
    atexit(DestroyTheStream);
    g_host = new CameraHost(SMALL);
    const auto play = [] {
        EXPECT_EQ(g_host->Init(), FRC_OK);
        const uint32_t sum = PlayForking(*g_host, -1);
        EXPECT_EQ(g_host->Destroy(), FRC_OK);
        return sum;
    };
    const uint32_t unforked = play();
    std::atomic<bool> playing{true};
    uint32_t forked = 0;
    std::thread player([&] {
        forked = play();
        playing = false;
    });
    std::mt19937 chance(HOST_EXIT_CODE);
    std::uniform_int_distribution<int> delay(0, MAX_FORK_DELAY_US);
    int forks = 0;
    for (; playing && forks < MAX_FORKS; ++forks) {
        std::this_thread::sleep_for(std::chrono::microseconds(delay(chance)));
        const int status = ExitStatusOf([] {
            alarm(CHILD_SECONDS);
            exit(HOST_EXIT_CODE);
        });
        EXPECT_EQ(status, HOST_EXIT_CODE << 8) << "fork " << forks;
    }
    player.join();
    EXPECT_EQ(forked, unforked);
    EXPECT_GT(forks, 1);
}

// The GPU driver cannot be started again in a child of a process that has started it.
void StartInAChild()
{
    CameraHost host(SMALL);
    ASSERT_EQ(host.Init(), FRC_OK);
    ASSERT_EQ(host.Play(KNOWN_CLIP), KNOWN_CHECKSUM);
    ASSERT_EQ(host.Destroy(), FRC_OK);
    const int status = ExitStatusOf([] {
        alarm(CHILD_SECONDS);
        const LogCapture log;
        CameraHost child(SMALL);
        const bool refused = child.Init() == FRC_ERR_STATE && child.heap.calls == 0;
        const std::vector<LogCapture::Line> lines = log.Lines();
        const auto complaints = std::count_if(lines.begin(), lines.end(), [](const LogCapture::Line& line) {
            return line.priority >= platform::PRIORITY_WARN;
        });
        const bool told = log.Complaints().find("started by another process") != std::string::npos;
        exit(refused && told && complaints == 1 ? HOST_EXIT_CODE : EXIT_FAILURE);
    });
    EXPECT_EQ(status, HOST_EXIT_CODE << 8);
    ASSERT_EQ(host.Init(), FRC_OK);
    EXPECT_EQ(host.Play(KNOWN_CLIP), KNOWN_CHECKSUM);
}

}  // namespace

TEST(HostExit, AnExitHandlerOrAStaticObjectMayDestroyTheStream)
{
    for (const bool fromHandler : {true, false}) {
        for (const int frames : FRAME_COUNTS) {
            const int status = ExitStatusOf([&] {
                if (fromHandler) {
                    atexit(DestroyTheStream);
                } else {
                    static StreamOwner owner;
                }
                Start(frames);
                exit(HOST_EXIT_CODE);
            });
            EXPECT_EQ(status, HOST_EXIT_CODE << 8) << (fromHandler ? "handler" : "static object") << ", " << frames;
        }
    }
}

// The driver's threads allocate at any time, and AddressSanitizer's allocator does not hold its locks across a fork:
// a child may find one taken for ever.
#ifdef __SANITIZE_ADDRESS__
#define SKIP_FORKS_IN_A_BUSY_PROCESS() \
    GTEST_SKIP() << "a fork is not safe under AddressSanitizer while threads allocate"
#else
#define SKIP_FORKS_IN_A_BUSY_PROCESS() (void)0
#endif

TEST(HostExit, AForkedChildLeavesTheStreamToItsParent)
{
    SKIP_FORKS_IN_A_BUSY_PROCESS();
    InFreshProcess(PlayAndFork);
}

TEST(HostExit, AChildForkedInMidCallMayExitThroughAHandlerThatDestroys)
{
    SKIP_FORKS_IN_A_BUSY_PROCESS();
    InFreshProcess(PlayWhileForking);
}

TEST(HostExit, AChildCannotStartAStreamOnceItsParentHasUsedTheGpu)
{
    SKIP_FORKS_IN_A_BUSY_PROCESS();
    InFreshProcess(StartInAChild);
}
