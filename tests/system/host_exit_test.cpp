// How the library ends with its host: at exit, from an exit handler, and in a forked child.
#include "tests/system/fresh_process.h"
#include "tests/system/known_clip.h"

namespace {

constexpr int FAILED_DESTROY = 99;
constexpr int FRAME_COUNTS[] = {0, 3, 8};  // before any, in the warm-up, in the steady state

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

// Feeds ten frames of the known clip and flushes, forking a child that exits before the frame `forkAt`.
uint32_t PlayForking(CameraHost& host, int forkAt)
{
    uint32_t sum = 0;
    for (int n = 0; n <= 10; ++n) {
        if (n == forkAt) {
            EXPECT_EQ(ExitStatusOf([] { exit(HOST_EXIT_CODE); }), HOST_EXIT_CODE << 8) << n;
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

TEST(HostExit, AForkedChildMayExitAndTheStreamGoesOn)
{
#ifdef __SANITIZE_ADDRESS__
    // The driver's threads allocate at any time, and that sanitizer's allocator does not hold its locks across a fork:
    // a child may find one taken for ever.
    GTEST_SKIP() << "a fork is not safe under AddressSanitizer while other threads allocate";
#endif
    InFreshProcess(PlayAndFork);
}
