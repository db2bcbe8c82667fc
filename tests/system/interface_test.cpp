// Bad arguments, and calls in every order.
#include <dlfcn.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "platform/device_path.h"
#include "tests/support/log_capture.h"
#include "tests/system/fresh_process.h"
#include "tests/system/known_clip.h"
#include "tests/system/scratch_root.h"

using testing::HasSubstr;

namespace {

// Where the library's blocks lie.
struct Places {
    // Start of the block tagged tmpInnerBuf1, the inner buffer of output 1. The cases treat it as
    // FRAME_BYTES long.
    uint8_t* inner;
    // Start of the work buffer of PADDED_BYTES that holds the padded frame.
    uint8_t* padded;
};

// Moves the luma and keeps the chroma where it was.
void MoveLuma(AlgoProcessParam& param, uint8_t* luma)
{
    // The offset is relative to the luma, so it is worked out while inputFrame still holds the old
    // address. Swapping the two lines would make the chroma move along with the luma.
    param.inputUvOffset = static_cast<int32_t>(param.inputFrame + param.inputUvOffset - luma);
    param.inputFrame = luma;
}

// Goes on from `sum` with the rows of the three output frames, as `param` lays them out.
uint32_t SumOfOutputs(const AlgoProcessParam& param, Point<int> size, uint32_t sum = 0)
{
    // Chroma rows start at outputUvRow, not straight after the luma: with 720 luma rows and an
    // outputUvRow of 736, y = 720 reads row 736. Only size.x bytes of each row count, so padding
    // never enters the sum and differently laid out outputs can be compared with each other.
    for (int k = 0; k < 3; ++k) {
        for (int y = 0; y < size.y * 3 / 2; ++y) {
            const int row = y < size.y ? y : y - size.y + param.outputUvRow;
            sum = Checksum(param.frameOut[k] + static_cast<ptrdiff_t>(row) * param.outputStride, size.x, sum);
        }
    }
    return sum;
}

}  // namespace

FRESH_TEST(Interface, InitRefusesBadArgumentsAndHoldsNothing)
{
    CameraHost host(SMALL);
    const AlgoInitParam good{1280, 720, 1920, 4.0f};
    // A copy of the heap's own table, so that the missing free is its only fault.
    auto noFree = host.heap.table;
    noFree.free = nullptr;
    const auto expectRefusal = [](void** handle, const AlgoInitParam* param, auto* table, const char* message) {
        const LogCapture log;
        EXPECT_EQ(algoInit(handle, param, table), -998);
        EXPECT_THAT(log.Complaints(), HasSubstr(message));
    };
    // The width is judged together with the third field: 1280 is refused beside 1000, while the
    // last row, with 1280 beside it, gets past that check and fails on its rate.
    const std::pair<AlgoInitParam, const char*> requests[] = {
        {{1281, 720, 1280, 4.0f}, "Invalid param->frameWidth = 1281"},
        {{1280, 720, 1000, 4.0f}, "Invalid param->frameWidth = 1280"},
        {{1920, 1088, 1920, 4.0f}, "Invalid param->frameHeight = 1088"},
        {{1280, 720, 1280, 4.0001f}, "Invalid param->frcRate = 4.000100"},
    };
    for (const auto& [request, message] : requests) expectRefusal(&host.handle, &request, &host.heap.table, message);
    expectRefusal(&host.handle, nullptr, &host.heap.table, "param is nullptr");
    expectRefusal(nullptr, &good, &host.heap.table, "handle is null");
    // A bare nullptr would leave the auto* parameter nothing to deduce its type from, hence the
    // cast.
    expectRefusal(&host.handle, &good, static_cast<decltype(&noFree)>(nullptr), "allocator is null!");
    expectRefusal(&host.handle, &good, &noFree, "memalloctor is invalid");
    // None of the refusals may have got as far as asking the host for memory.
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
    // Four accepted frames bring the stream to the point where the next call would produce output,
    // so each refused call below is one that had something to write.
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
        // The assignment restores every field before the fault is applied, so faults do not pile
        // up from one row to the next.
        spoil(host.param = good);
        // Frame 9 belongs nowhere in the sequence. Had a refused call taken it in, the checksum at
        // the end would differ.
        EXPECT_EQ(host.Feed(KNOWN_CLIP.Frame(9)), result);
        EXPECT_EQ(host.Flush(), result);
        EXPECT_FALSE(host.HasOutput());
    }
    host.param = good;
    void* foreign = &host;
    // A second start while a stream is running has its own result code and leaves that stream
    // running.
    EXPECT_EQ(host.Init(), -997);
    EXPECT_EQ(algoProcess(host.handle, nullptr), -998);
    // While a stream exists, a handle that is not its own is refused even by algoDestroy. Without
    // any stream, Destroy returns FRC_OK instead, as WithoutAStreamEveryEntryOnlyLogs shows.
    for (void* handle : {foreign, static_cast<void*>(nullptr)}) {
        EXPECT_EQ(algoProcess(handle, &host.param), -998);
        EXPECT_EQ(algoDestroy(&handle), -998);
    }
    EXPECT_EQ(algoDestroy(nullptr), -998);
    resetFrameNo();
    // Twelve is the four accepted frames plus one Feed for each of the eight faults, so a refused
    // frame still counts, while the refused flushes and the calls with a bad handle or parameter
    // add nothing.
    EXPECT_THAT(log.Text(), HasSubstr("ResetFrameNo(), frameCount is 12 before reset"));

    uint32_t sum = 0;
    // The fifth frame and then an empty one, which flushes. Their six outputs must give the
    // checksum of a stream that never saw a refused call.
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
    // In the first layout the rows of the three frames take turns within a stride of three widths.
    // In the second the frames lie one after another, and output 0 covers the place of the input.
    const Layout layouts[] = {{3 * SMALL.x, {0, SMALL.x, 2 * SMALL.x}, false},
                              {SMALL.x, {0, frameBytes, 2 * frameBytes}, true}};
    for (const Layout& layout : layouts) {
        CameraHost host(SMALL);
        ASSERT_EQ(host.Init(), FRC_OK);
        // Both layouts fill this exactly. Interleaved, the last row of output 2 ends at 1079 *
        // 3840 + 2560 + 1280 = 4147200, which is 3 * 1382400.
        Bytes shared(3 * frameBytes);
        AlgoProcessParam param{nullptr, {}, Area(SMALL), layout.stride, SMALL.y};
        for (int k = 0; k < 3; ++k) param.frameOut[k] = shared.data() + layout.starts[k];
        uint32_t sum = 0;
        for (int n = 0; n <= 5; ++n) {
            Bytes frame = n < 5 ? KNOWN_CLIP.Frame(n) : Bytes{};
            // The input is copied in afresh before each call, because from the fifth call on
            // output 0 is written over it. The empty frame of the flush copies nothing.
            if (layout.firstOverTheInput) std::copy(frame.begin(), frame.end(), shared.begin());
            param.inputFrame = frame.empty() ? nullptr : layout.firstOverTheInput ? shared.data() : frame.data();
            ASSERT_EQ(algoProcess(host.handle, &param), FRC_OK);
            // Output starts with the fifth call, n = 4. The sum is carried on into the flush, so
            // the order of the calls matters to it as well.
            if (n >= 4) sum = SumOfOutputs(param, SMALL, sum);
        }
        EXPECT_EQ(sum, KNOWN_CHECKSUM) << "frames apart by " << layout.starts[1];
    }
}

// A frame that meets a block that the library holds from the allocator would race with the library's own use of
// that block. Such a call is refused before any of it starts, and the stream goes on: what follows comes out as if
// the call had not been made. A frame right beside a block, or with a block between its rows, is the host's to use.
FRESH_TEST(Interface, AFrameInTheLibrarysOwnMemoryIsRefusedAndTheStreamGoesOn)
{
    constexpr int AREA = Area(LARGE);
    constexpr int FRAME_BYTES = AREA * 3 / 2;
    constexpr const char* INPUT = "the input frame lies in the library's own memory";
    struct Case {
        const char* what;
        void (*spoil)(AlgoProcessParam& param, const Places& at);
        const char* complaint;  // null where the call is made
    };
    // Accepted and refused rows come in pairs one byte apart, so an overlap test that is off by
    // one fails at one side or the other. MoveLuma leaves the chroma at the arena's start, clear
    // of both blocks, so that the luma alone decides.
    const Case cases[] = {
        {"a luma that ends where the block starts", [](auto& p, auto& at) { MoveLuma(p, at.inner - AREA); }, nullptr},
        {"a luma that starts where the block ends", [](auto& p, auto& at) { MoveLuma(p, at.inner + FRAME_BYTES); },
         nullptr},
        {"a luma whose last byte is the block's first", [](auto& p, auto& at) { MoveLuma(p, at.inner - AREA + 1); },
         INPUT},
        {"a luma whose first byte is the block's last",
         [](auto& p, auto& at) { MoveLuma(p, at.inner + FRAME_BYTES - 1); }, INPUT},
        {"a chroma 64 bytes into a work buffer, the padded frame",
         [](auto& p, auto& at) { p.inputUvOffset = static_cast<int32_t>(at.padded + 64 - p.inputFrame); }, INPUT},
        {"the padded frame as the input",
         [](auto& p, auto& at) {
             // The offset is set too, since the arena's -AREA / 2 would put the chroma before the
             // luma instead of after it.
             p.inputFrame = at.padded + 64;
             p.inputUvOffset = AREA;
         },
         INPUT},
        {"output 0 in the inner buffer of output 1", [](auto& p, auto& at) { p.frameOut[0] = at.inner + 64; },
         "output frame 0 lies in the library's own memory"},
        {"output 2 whose last byte is the block's first",
         [](auto& p, auto& at) {
             // The bracket is the distance from the frame's start to just past its last visible
             // byte, in row outputUvRow + LARGE.y / 2 - 1. Taking it from inner + 1 puts that last
             // byte exactly on inner.
             p.frameOut[2] = at.inner + 1 - ((p.outputUvRow + LARGE.y / 2 - 1) * p.outputStride + LARGE.x);
         },
         "output frame 2 lies in the library's own memory"},
        {"outputs whose luma ends where the block starts and whose chroma starts where it ends",
         [](auto& p, auto& at) {
             // In units of AREA, the block takes 4 to 5.5. Output 0 has its luma at 3 to 4 and its
             // chroma at 5.5 to 6, so the block fills the gap between them. Each further output
             // starts 3 later, and the chroma of output 2 ends at 12, just where the padded frame
             // begins. A check of the whole span instead of the rows would refuse this.
             p.outputStride = LARGE.x;
             p.outputUvRow = (AREA + FRAME_BYTES) / LARGE.x;
             for (int k = 0; k < 3; ++k) p.frameOut[k] = at.inner - AREA + k * (p.outputUvRow + LARGE.y / 2) * LARGE.x;
         },
         nullptr},
    };
    const Clip clip{LARGE, {-6, 2}, 6, 4};
    // The inner buffer of output 1 and the padded frame are laid in an arena, with room for frames on either side.
    constexpr uint32_t PADDED_BYTES = Area(Point<int>{1920, 1088}) * 3 / 2;
    Bytes arena(14 * AREA);
    const Places at{arena.data() + 4 * AREA, arena.data() + 12 * AREA};
    CameraHost host(LARGE);
    // Places the two blocks of interest and returns null for the others. The size is compared as
    // well as the tag, so that another request under the same tag does not land on the same
    // address.
    host.heap.place = [&](const std::string& tag, uint32_t size) -> uint8_t* {
        if (tag == "tmpInnerBuf1") return at.inner;
        return tag == "InitializeGlobalMemory" && size == PADDED_BYTES ? at.padded : nullptr;
    };
    ASSERT_EQ(host.Init(), FRC_OK);
    // The checksum of an undisturbed run with the same placement, which each case must reproduce.
    const uint32_t expected = host.Play(clip);
    ASSERT_EQ(host.Destroy(), FRC_OK);
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        const LogCapture log;
        ASSERT_EQ(host.Init(), FRC_OK);
        // If a tag or a size changed, the hook would no longer match and the cases would test
        // plain arena memory. These two checks make that a failure rather than an empty pass.
        ASSERT_EQ(host.heap.Find(at.inner).tag, "tmpInnerBuf1");
        ASSERT_EQ(host.heap.Find(at.padded).size, PADDED_BYTES);
        for (int n = 0; n < 4; ++n) ASSERT_EQ(host.Feed(clip.Frame(n)), FRC_OK);

        // The input of the call is the arena's own, unless the case moves it.
        AlgoProcessParam param = host.param;
        // The chroma takes the arena's first AREA / 2 bytes and the luma the AREA after it, which
        // ends well before the inner buffer at 4 * AREA. The negative offset is thereby exercised
        // too.
        param.inputFrame = arena.data() + AREA / 2;
        param.inputUvOffset = -AREA / 2;
        row.spoil(param, at);
        const Bytes frame = clip.Frame(4);
        // The frame is written only where the call is to be made: in the refused cases this would
        // scribble over memory that the running stream uses. Luma and chroma are copied apart
        // because a case may have separated them.
        if (!row.complaint) {
            std::copy_n(frame.data(), AREA, param.inputFrame);
            std::copy_n(frame.data() + AREA, AREA / 2, param.inputFrame + param.inputUvOffset);
        }
        EXPECT_EQ(algoProcess(host.handle, &param), row.complaint ? -998 : 0);
        if (row.complaint) {
            EXPECT_THAT(log.Complaints(), HasSubstr(row.complaint));
            EXPECT_FALSE(host.HasOutput());
            // After a refusal the same frame is fed again through the host's own buffers, and
            // param follows, so that the sum below reads the outputs of the call that really ran.
            ASSERT_EQ(host.Feed(frame), FRC_OK);
            param = host.param;
        }
        uint32_t sum = SumOfOutputs(param, LARGE);
        ASSERT_EQ(host.Flush(), FRC_OK);
        EXPECT_EQ(SumOfOutputs(host.param, LARGE, sum), expected);
        ASSERT_EQ(host.Destroy(), FRC_OK);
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
            // The handle keeps its old value after Destroy, so the second round makes its calls
            // with a stale handle.
            EXPECT_EQ(host.handle, handle);
        }
        EXPECT_EQ(host.Flush(), -998);
        EXPECT_EQ(host.Destroy(), FRC_OK);
        resetFrameNo();
    }
    // Flush, Destroy and resetFrameNo each log it once per round, and there are two rounds. The
    // Destroy that ends a real stream does not.
    EXPECT_EQ(log.Count("g_engineG is nullptr,error"), 6);
    // The bitwise or is 0 only if all four results are 0.
    EXPECT_EQ(motionDetectionProcess() | DeflickerInit() | DeflickerProcess() | DeflickerDeinit(), 0);
    EXPECT_THAT(log.Complaints(), HasSubstr("motionDetectionProcess is not use!"));
}

// Play checks that output comes from the fifth call on and never before.
FRESH_TEST(Interface, AFlushMayComeAfterAnyNumberOfFramesAndTwice)
{
    const Clip still{SMALL};
    CameraHost host(SMALL);
    ASSERT_EQ(host.Init(), FRC_OK);
    // One engine serves all the rounds, so each also starts from what the last flush left. The 0
    // after the 5 makes two flushes in a row.
    for (const int frames : {0, 1, 2, 3, 4, 5, 0, 3, 5}) {
        host.Play(still, frames);
        // Below four frames even the flush comes too early to give output, so there is nothing to
        // compare. From four on, a clip without motion must come back byte for byte.
        EXPECT_TRUE(frames < 4 || host.Output(1) == still.Frame(0)) << frames;
    }
}

FRESH_TEST(Interface, TheProcessMayExitInMidStream)
{
    // Never deleted and never destroyed, so the process exits with the stream still open after its
    // first output.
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
        host.CallInto(library);
        ASSERT_EQ(host.Init(), FRC_OK);
        EXPECT_EQ(host.Play(KNOWN_CLIP), KNOWN_CHECKSUM);
        // The stream must end before dlclose, which takes away the code that it runs on.
        EXPECT_EQ(host.Destroy(), FRC_OK);
        dlclose(library);
        // RTLD_NOLOAD only asks whether the library is still resident and never loads it, so null
        // means that it is really gone.
        EXPECT_EQ(dlopen(VORLANE_LIBRARY, RTLD_NOW | RTLD_NOLOAD), nullptr) << "still loaded";
        // A fork handler left registered by the unloaded library would be called at an address
        // that no longer holds code.
        EXPECT_EQ(ExitStatusOf([] { exit(HOST_EXIT_CODE); }), HOST_EXIT_CODE << 8) << "a fork after unloading";
    }
}

FRESH_TEST(Interface, ThePropertySwitchesImageDumpsOn)
{
    // Made before Init, so that the library already sees the new root, and declared before the
    // host, so that the folder is removed only after the host is gone.
    const ScratchRoot root;
    CameraHost host(SMALL);
    // Both rounds write to the same folder and the files are counted once at the end, so a dump
    // made under "0" would show up as an extra file.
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
    // Four frames and a flush make one set of outputs. An output dump is a whole frame, 1280 * 720
    // * 3 / 2 = 1382400 bytes, while an input dump has 1280 * 720 = 921600. The size is part of
    // the key, so a truncated file is not counted.
    EXPECT_EQ(dumps.count({"yuvI", 921600}), 4u);
    for (const char* name : {"Out0", "Out1", "Out2"}) EXPECT_EQ(dumps.count({name, 1382400}), 1u);
}
