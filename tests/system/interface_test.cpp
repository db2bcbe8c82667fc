// Bad arguments, and calls in every order.
#include <dlfcn.h>
#include <gmock/gmock.h>

#include <filesystem>
#include <set>

#include "platform/device_path.h"
#include "tests/support/log_capture.h"
#include "tests/system/fresh_process.h"
#include "tests/system/known_clip.h"
#include "tests/system/scratch_root.h"

using testing::HasSubstr;

FRESH_TEST(Interface, InitRefusesBadArgumentsAndHoldsNothing)
{
    CameraHost host(SMALL);
    const AlgoInitParam good{1280, 720, 1920, 4.0f};
    auto noFree = host.heap.table;
    noFree.free = nullptr;
    const auto expectRefusal = [](void** handle, const AlgoInitParam* param, auto* table, const char* message) {
        const LogCapture log;
        EXPECT_EQ(algoInit(handle, param, table), -998);
        EXPECT_THAT(log.Complaints(), HasSubstr(message));
    };
    const std::pair<AlgoInitParam, const char*> requests[] = {
        {{1281, 720, 1280, 4.0f}, "Invalid param->frameWidth = 1281"},
        {{1280, 720, 1000, 4.0f}, "Invalid param->frameWidth = 1280"},
        {{1920, 1088, 1920, 4.0f}, "Invalid param->frameHeight = 1088"},
        {{1280, 720, 1280, 4.0001f}, "Invalid param->frcRate = 4.000100"},
    };
    for (const auto& [request, message] : requests) expectRefusal(&host.handle, &request, &host.heap.table, message);
    expectRefusal(&host.handle, nullptr, &host.heap.table, "param is nullptr");
    expectRefusal(nullptr, &good, &host.heap.table, "handle is null");
    expectRefusal(&host.handle, &good, static_cast<decltype(&noFree)>(nullptr), "allocator is null!");
    expectRefusal(&host.handle, &good, &noFree, "memalloctor is invalid");
    EXPECT_EQ(host.heap.calls, 0);

    ASSERT_EQ(host.Init(), FRC_OK);
    EXPECT_GT(host.heap.bytesHeld, 50u << 20) << "the refused table must not have stayed registered";
}

FRESH_TEST(Interface, RefusedCallsLeaveTheStreamAsItWas)
{
    const LogCapture log;
    CameraHost host(SMALL);
    ASSERT_EQ(host.Init(), FRC_OK);
    const AlgoProcessParam good = host.param;
    host.param = {};  // the first four calls need no output
    for (int n = 0; n < 4; ++n) ASSERT_EQ(host.Feed(KNOWN_CLIP.Frame(n)), FRC_OK);

    const std::pair<void (*)(AlgoProcessParam&), int> faults[] = {
        {[](AlgoProcessParam& p) { p.frameOut[2] = nullptr; }, -1},
        {[](AlgoProcessParam& p) { p.outputStride = 1279; }, -998},
        {[](AlgoProcessParam& p) { p.outputStride = -1280; }, -998},
        {[](AlgoProcessParam& p) { p.outputUvRow = 719; }, -998},
        {[](AlgoProcessParam& p) { p.frameOut[2] = p.frameOut[0]; }, -998},
        {[](AlgoProcessParam& p) { p.frameOut[0] = p.frameOut[2] = p.frameOut[1]; }, -998},
        // The last luma byte of one frame is the first of the next; the first luma row of the next is the last
        // chroma row of the other.
        {[](AlgoProcessParam& p) { p.frameOut[1] = p.frameOut[0] + p.outputStride * 719 + 1279; }, -998},
        {[](AlgoProcessParam& p) { p.frameOut[1] = p.frameOut[0] + p.outputStride * (p.outputUvRow + 359); }, -998},
    };
    for (const auto& [spoil, result] : faults) {
        spoil(host.param = good);
        EXPECT_EQ(host.Feed(KNOWN_CLIP.Frame(9)), result);
        EXPECT_EQ(host.Flush(), result);
        EXPECT_FALSE(host.HasOutput());
    }
    host.param = good;
    void* foreign = &host;
    EXPECT_EQ(host.Init(), -997);
    EXPECT_EQ(algoProcess(host.handle, nullptr), -998);
    for (void* handle : {foreign, static_cast<void*>(nullptr)}) {
        EXPECT_EQ(algoProcess(handle, &host.param), -998);
        EXPECT_EQ(algoDestroy(&handle), -998);
    }
    EXPECT_EQ(algoDestroy(nullptr), -998);
    resetFrameNo();
    EXPECT_THAT(log.Text(), HasSubstr("ResetFrameNo(), frameCount is 12 before reset"));

    uint32_t sum = 0;
    for (const Bytes& frame : {KNOWN_CLIP.Frame(4), Bytes{}}) {
        ASSERT_EQ(host.Feed(frame), FRC_OK);
        for (int k = 0; k < 3; ++k) sum = Checksum(host.Output(k).data(), Area(SMALL) * 3 / 2, sum);
    }
    EXPECT_EQ(sum, KNOWN_CHECKSUM);
}

// Frames whose rows interleave without touching share no byte, and an output may overwrite the frame that it comes
// from.
FRESH_TEST(Interface, OutputsMayShareABufferWhereTheirRowsDoNotMeet)
{
    struct Layout {
        int stride;
        int starts[3];
        bool firstOverTheInput;
    };
    const int frameBytes = Area(SMALL) * 3 / 2;
    const Layout layouts[] = {{3 * SMALL.x, {0, SMALL.x, 2 * SMALL.x}, false},
                              {SMALL.x, {0, frameBytes, 2 * frameBytes}, true}};
    for (const Layout& layout : layouts) {
        CameraHost host(SMALL);
        ASSERT_EQ(host.Init(), FRC_OK);
        Bytes shared(3 * frameBytes);
        AlgoProcessParam param{nullptr, {}, Area(SMALL), layout.stride, SMALL.y};
        for (int k = 0; k < 3; ++k) param.frameOut[k] = shared.data() + layout.starts[k];
        uint32_t sum = 0;
        for (int n = 0; n <= 5; ++n) {
            Bytes frame = n < 5 ? KNOWN_CLIP.Frame(n) : Bytes{};
            if (layout.firstOverTheInput) std::copy(frame.begin(), frame.end(), shared.begin());
            param.inputFrame = frame.empty() ? nullptr : layout.firstOverTheInput ? shared.data() : frame.data();
            ASSERT_EQ(algoProcess(host.handle, &param), FRC_OK);
            for (int k = 0; n >= 4 && k < 3; ++k) {
                for (int y = 0; y < SMALL.y * 3 / 2; ++y) {
                    sum = Checksum(param.frameOut[k] + y * layout.stride, SMALL.x, sum);
                }
            }
        }
        EXPECT_EQ(sum, KNOWN_CHECKSUM) << "frames apart by " << layout.starts[1];
    }
}

// Only a host that hands over the library's own memory meets a copy that the bounded routines refuse. The frame
// then fails before anything is written, and the stream starts over, as after any other failed frame: what follows
// comes out as from a fresh stream.
FRESH_TEST(Interface, ARefusedCopyWritesNothingAndTheStreamStartsOver)
{
    const Clip clip{LARGE, {3, 1}};
    const Clip next{LARGE, {-6, 2}, 6, 4};
    const uint32_t paddedBytes = Area(Point<int>{1920, 1088}) * 3 / 2;
    for (const bool intoTheOutput : {true, false}) {
        SCOPED_TRACE(intoTheOutput ? "output" : "padding");
        const LogCapture log;
        CameraHost host(LARGE);
        ASSERT_EQ(host.Init(), FRC_OK);
        for (int n = 0; n < 8; ++n) ASSERT_EQ(host.Feed(clip.Frame(n)), FRC_OK);

        const HostHeap::Block* library = intoTheOutput ? host.heap.FindOnly("tmpInnerBuf0", Area(LARGE) * 3 / 2)
                                                       : host.heap.FindOnly("InitializeGlobalMemory", paddedBytes);
        ASSERT_NE(library, nullptr);
        uint8_t* const inside = static_cast<uint8_t*>(library->data) + 64;
        if (intoTheOutput) {
            uint8_t* const output = std::exchange(host.param.frameOut[0], inside);
            EXPECT_EQ(host.Feed(clip.Frame(8)), -1000);
            EXPECT_FALSE(host.HasOutput());
            host.param.frameOut[0] = output;
        } else {
            AlgoProcessParam spoiled = host.param;
            spoiled.inputFrame = inside;
            spoiled.inputUvOffset = Area(LARGE);
            EXPECT_EQ(algoProcess(host.handle, &spoiled), -1000);
        }
        EXPECT_THAT(log.Complaints(), HasSubstr("memcpy"));
        const uint32_t afterTheRefusal = host.Play(next);
        ASSERT_EQ(host.Destroy(), FRC_OK);
        ASSERT_EQ(host.Init(), FRC_OK);
        EXPECT_EQ(host.Play(next), afterTheRefusal) << "what a fresh stream gives";
    }
}

FRESH_TEST(Interface, WithoutAStreamEveryEntryOnlyLogs)
{
    const LogCapture log;
    CameraHost host(SMALL);
    for (const bool afterAStream : {false, true}) {
        if (afterAStream) {
            ASSERT_EQ(host.Init(), FRC_OK);
            const void* const handle = host.handle;
            EXPECT_EQ(host.Destroy(), FRC_OK);
            EXPECT_EQ(host.handle, handle);
        }
        EXPECT_EQ(host.Flush(), -998);
        EXPECT_EQ(host.Destroy(), FRC_OK);
        resetFrameNo();
    }
    EXPECT_EQ(log.Count("g_engineG is nullptr,error"), 6);
    EXPECT_EQ(motionDetectionProcess() | DeflickerInit() | DeflickerProcess() | DeflickerDeinit(), 0);
    EXPECT_THAT(log.Complaints(), HasSubstr("motionDetectionProcess is not use!"));
}

// Play checks that output comes from the fifth call on and never before.
FRESH_TEST(Interface, AFlushMayComeAfterAnyNumberOfFramesAndTwice)
{
    const Clip still{SMALL};
    CameraHost host(SMALL);
    ASSERT_EQ(host.Init(), FRC_OK);
    for (const int frames : {0, 1, 2, 3, 4, 5, 0, 3, 5}) {
        host.Play(still, frames);
        EXPECT_TRUE(frames < 4 || host.Output(1) == still.Frame(0)) << frames;
    }
}

FRESH_TEST(Interface, TheProcessMayExitInMidStream)
{
    static auto* host = new CameraHost(SMALL);
    ASSERT_EQ(host->Init(), FRC_OK);
    for (int n = 0; n < 5; ++n) ASSERT_EQ(host->Feed(KNOWN_CLIP.Frame(n)), FRC_OK);
}

FRESH_TEST(Interface, TheLibraryMayBeUnloadedAndLoadedAgain)
{
    for (int round = 0; round < 2; ++round) {
        void* library = dlopen(VORLANE_LIBRARY, RTLD_NOW);
        ASSERT_NE(library, nullptr) << dlerror();
        CameraHost host(SMALL);
        host.init = reinterpret_cast<decltype(host.init)>(dlsym(library, "algoInit"));
        host.process = reinterpret_cast<decltype(host.process)>(dlsym(library, "algoProcess"));
        host.destroy = reinterpret_cast<decltype(host.destroy)>(dlsym(library, "algoDestroy"));
        ASSERT_EQ(host.Init(), FRC_OK);
        EXPECT_EQ(host.Play(KNOWN_CLIP), KNOWN_CHECKSUM);
        EXPECT_EQ(host.Destroy(), FRC_OK);
        dlclose(library);
        EXPECT_EQ(dlopen(VORLANE_LIBRARY, RTLD_NOW | RTLD_NOLOAD), nullptr) << "still loaded";
        EXPECT_EQ(ExitStatusOf([] { exit(HOST_EXIT_CODE); }), HOST_EXIT_CODE << 8) << "a fork after unloading";
    }
}

FRESH_TEST(Interface, ThePropertySwitchesImageDumpsOn)
{
    const ScratchRoot root;
    CameraHost host(SMALL);
    for (const char* value : {"0", "1"}) {
        setenv("VENDOR_KESTAVA_ISDUMPIMG", value, 1);
        ASSERT_EQ(host.Init(), FRC_OK);
        host.Play(KNOWN_CLIP, 4);
        host.Destroy();
    }
    std::multiset<std::pair<std::string, size_t>> dumps;
    for (const auto& file : std::filesystem::directory_iterator(platform::DevicePath("/data/vendor/camera/img"))) {
        const std::string name = file.path().filename();
        EXPECT_THAT(name, testing::MatchesRegex("(yuvIn|Out[012])[0-9]{4}_[0-9]{6}_[0-9]{3}\\.yuv"));
        dumps.emplace(name.substr(0, 4), file.file_size());
    }
    EXPECT_EQ(dumps.count({"yuvI", 921600}), 4u);
    for (const char* name : {"Out0", "Out1", "Out2"}) EXPECT_EQ(dumps.count({name, 1382400}), 1u);
}
