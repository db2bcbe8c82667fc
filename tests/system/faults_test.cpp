// What the library depends on fails, one thing at a time.
#include <dlfcn.h>
#include <gmock/gmock.h>
#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <set>

#include "frcAlgorithm/engine/program_file.h"
#include "tests/support/failing_new.h"
#include "tests/support/grid.h"
#include "tests/support/log_capture.h"
#include "tests/system/fake_driver.h"
#include "tests/system/fresh_process.h"
#include "tests/system/known_clip.h"
#include "tests/system/scratch_root.h"

using testing::AnyOf;
using testing::Each;
using testing::HasSubstr;

namespace {

// One thing made to fail and what must come of it. `call` is the name of a function or of a
// kernel, since a launch is recorded under both; `nth` counts from the moment the fault is armed;
// `message` need only occur somewhere in the complaints.
struct Fault {
    const char* call;
    int nth;
    int result;
    const char* message;
};

// GoogleTest finds this by the argument's type and then shows a parameter as, say, clFinish4
// instead of its raw bytes.
void PrintTo(const Fault& fault, std::ostream* out)
{
    *out << fault.call << fault.nth;
}

// Gives the whole log of the attempt.
std::string ExpectFailedStart(CameraHost& host, int result, const char* message)
{
    // The capture has to exist before Init to see what Init logs. The checks below are EXPECT,
    // because ASSERT cannot be used in a function that returns a value.
    const LogCapture log;
    EXPECT_EQ(host.Init(), result) << message;
    EXPECT_THAT(log.Complaints(), HasSubstr(message));
    EXPECT_EQ(host.heap.bytesHeld, 0u);
    EXPECT_TRUE(g_driver.liveMemory.empty());
    return log.Text();
}

// Leaves the host started. Its ASSERT returns from this function alone, not from the test that
// called it.
void ExpectWorkingStart(CameraHost& host)
{
    ASSERT_EQ(host.Init(), FRC_OK);
    EXPECT_EQ(host.Play(KNOWN_CLIP), KNOWN_CHECKSUM);
}

// The stream before the fault is indoor or not as the failing kernel needs, and moves unlike the one after it. Its
// tiles are enough that some blocks of every frame fall back, so that each frame launches all its kernels.
void ExpectFailedCallAndRecovery(const Fault& fault, bool inFlush)
{
    const LogCapture log;
    // The std::string makes this a comparison of text; two plain pointers would be compared by
    // address.
    const bool indoor = fault.call == std::string("blendCellNew") || fault.call == std::string("computeNullSadNew");
    const Clip before{SMALL, {2, -1}, 40, 0, indoor ? 1 : 0};
    CameraHost host(SMALL);
    ASSERT_EQ(host.Init(), FRC_OK);
    for (int n = 0; n < 4; ++n) ASSERT_EQ(host.Feed(before.Frame(n)), FRC_OK);

    // Armed after four good frames, so `nth` counts from the next frame or the flush. If that call
    // does not reach the fault, it returns FRC_OK and the check of its result fails.
    g_driver.Fail(fault.call, fault.nth);
    // A graph run reports only that one of its nodes failed.
    const int expected = !inFlush && fault.result == FRC_ERR_GPU_COMMIT ? FRC_ERR_STATE : fault.result;
    EXPECT_EQ(inFlush ? host.Flush() : host.Feed(before.Frame(4)), expected);
    EXPECT_FALSE(host.HasOutput());
    EXPECT_THAT(log.Complaints(), HasSubstr(fault.message));
    // The same host goes on, with no Destroy or Init in between. The checksum is that of an
    // undisturbed stream, so anything left of `before` that reached the pictures would change it.
    EXPECT_EQ(host.Play(KNOWN_CLIP), KNOWN_CHECKSUM);
}

}  // namespace

class FailingAllocation : public testing::TestWithParam<Point<int>> {};

// Counts the allocations of one good start-up, then fails each of them in turn. After each failure
// a full start-up on the same host shows that nothing was left half done.
TEST_P(FailingAllocation, EndsStartUpWithNothingHeld)
{
    InFreshProcess([] {
        CameraHost host(GetParam());
        host.heap.failAt = -1;
        ASSERT_EQ(host.Init(), FRC_OK);
        host.Destroy();
        // Taken once, because heap.calls goes on rising inside the loop.
        const int allocations = host.heap.calls;
        for (int nth = 1; nth <= allocations; ++nth) {
            const LogCapture log;
            // Calls are numbered over the host's whole life: after 50 calls so far, nth = 3 gives
            // 53.
            host.heap.failAt = host.heap.calls + nth;
            const int result = host.Init();
            ASSERT_THAT(result, AnyOf(-997, -998, -1000)) << nth << ": every block is needed";
            ASSERT_NE(log.Complaints(), "") << nth;
            ASSERT_EQ(host.heap.bytesHeld, 0u) << nth;
            ASSERT_TRUE(g_driver.liveMemory.empty()) << nth;
            ASSERT_EQ(host.Init(), FRC_OK) << nth;
            host.Destroy();
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Faults, FailingAllocation, testing::Values(SMALL, LARGE));

// The first attempt is the process's first start-up, which also makes the allocator registry.
FRESH_TEST(Faults, AFailedOperatorNewFailsStartUpWithItsCode)
{
    CameraHost host(SMALL);
    // One is enough to enter the loop; the first pass replaces it with the count of a start-up
    // that succeeds.
    int calls = 1;
    int gpuPlanesRefused = 0;
    for (int nth = 1; nth <= calls; ++nth) {
        const LogCapture log;
        FailNthNew(nth);
        const int result = host.Init();
        // Switched off before the log is read, since building that string may call operator new
        // too.
        FailNthNew(0);
        const std::string complaints = log.Complaints();
        // A start-up may get over a refused allocation, so either outcome is accepted. But one
        // that succeeds must not complain, and one that fails must say so.
        ASSERT_EQ(complaints != "", result != FRC_OK) << nth << ": " << result << " " << complaints;
        // A start-up that got through holds memory rightly, so it is given back before the two
        // checks for leftovers.
        if (result == FRC_OK) host.Destroy();
        ASSERT_EQ(host.heap.bytesHeld, 0u) << nth;
        ASSERT_TRUE(g_driver.liveMemory.empty()) << nth;
        if (complaints.find("allocating memory returns error!") != std::string::npos &&
            complaints.find("OpenCL initializeBuffer failed!") != std::string::npos) {
            EXPECT_EQ(result, -997) << nth;
            ++gpuPlanesRefused;
        }
        // Counted after the first attempt, not before the loop, so that the attempt with nth = 1
        // is still the first start-up of the process.
        if (nth == 1) {
            ASSERT_EQ(host.Init(), FRC_OK);
            calls = NewCalls();
            host.Destroy();
        }
    }
    // The check inside the branch above proves nothing if no allocation leads there, so at least
    // one must have.
    EXPECT_GT(gpuPlanesRefused, 0);
    ExpectWorkingStart(host);
}

// All faults strike one host in one process, so each start-up also follows the failed ones before
// it.
FRESH_TEST(Faults, AFailedStartUpCanBeRepeated)
{
    // The number picks the stage: clCreateBuffer is refused first in the trial, at its ninth call
    // in initializeBuffer, and at its 25th in initializeGlobalMemory, which has a code of its own.
    // The second pthread_create case fails after three threads were granted.
    const Fault faults[] = {
        {"clCreateBuffer", 1, -997, "convert cl memory returns error!"},  // in the trial of shared memory
        {"clFinish", 1, -997, "convert cl memory returns error!"},
        {"clCreateBuffer", 9, -997, "OpenCL initializeBuffer failed!"},
        {"clCreateBuffer", 25, -1000, "initializeGlobalMemory return error!"},
        {"clCreateKernel", 4, -997, "clCreateKernel blendCellNewOut is error,-5"},
        {"pthread_create", 1, -997, "create running queue failed!!!"},
        {"pthread_create", 4, -997, "create running queue failed!!!"},
    };
    CameraHost host(SMALL);
    for (const Fault& fault : faults) {
        // Empties the record, so that the counts below cover this attempt alone.
        g_driver.TakeCalls();
        g_driver.Fail(fault.call, fault.nth);
        ExpectFailedStart(host, fault.result, fault.message);
        EXPECT_EQ(g_driver.Count("clCreateKernel"), 14);
        // An attempt asks for all 14 kernels, even after one is refused. The refused call gives
        // nothing to release, hence 14 - 1 = 13.
        EXPECT_EQ(g_driver.Count("clReleaseKernel"), fault.call == std::string("clCreateKernel") ? 13 : 14);
    }
    ExpectWorkingStart(host);
}

// The fault fires once, yet the second attempt fails as well, because the runtime object is made
// once per process and keeps its failed state. For the same reason each call gets a child of its
// own.
TEST(Faults, AFailureInTheRuntimesSetUpLastsForTheProcess)
{
    for (const char* call :
         {"clGetPlatformIDs", "clGetDeviceIDs", "clGetPlatformInfo", "clGetDeviceInfo", "clCreateContext",
          "clCreateCommandQueueWithProperties", "clCreateProgramWithBinary", "clBuildProgram"}) {
        SCOPED_TRACE(call);
        InFreshProcess([&] {
            CameraHost host(SMALL);
            g_driver.Fail(call);
            for (int attempt = 0; attempt < 2; ++attempt) ExpectFailedStart(host, -997, "no OpenCL device can run");
        });
    }
}

FRESH_TEST(Faults, WithoutAnOpenClPlatformStartUpFails)
{
    // The OpenCL loader looks here for its list of drivers, so this has to be set before Init
    // leads to the first OpenCL call. The change ends with the child process.
    setenv("OCL_ICD_VENDORS", platform::DevicePath("/data/vendor").c_str(), 1);
    CameraHost host(SMALL);
    ExpectFailedStart(host, -997, "clGetPlatformIDs is error!");
}

FRESH_TEST(Faults, ADriverThatCopiesBuffersFailsStartUp)
{
    // No call is told to fail here; start-up must notice for itself that the GPU and the host
    // would see different bytes.
    g_driver.copiesHostPointers = true;
    CameraHost host(SMALL);
    ExpectFailedStart(host, -997, "would work on a copy");
}

// The program file is checked before the runtime is made. Unlike a failure in the runtime's
// set-up, these can therefore be mended within the same process; the zero count of
// clGetPlatformIDs below proves that order.
FRESH_TEST(Faults, AMissingOrDamagedProgramFailsStartUpUntilItIsWhole)
{
    const ScratchRoot root;
    const std::string path = platform::DevicePath(GPU_PROGRAM_PATH);
    CameraHost host(SMALL);
    std::filesystem::rename(path, path + ".whole");
    ExpectFailedStart(host, -997, "open  /vendor/etc/camera/libcl/vorlane.bin is failed! ");

    std::filesystem::copy(path + ".whole", path);
    // An fstream opens without truncating, so six bytes change in place and the size stays the
    // same. A check of the size alone would not notice.
    std::fstream(path).seekp(60) << "damage";
    ExpectFailedStart(host, -997, "is damaged");
    std::filesystem::resize_file(path, 100);
    ExpectFailedStart(host, -997, "is damaged");
    std::filesystem::resize_file(path, 0);
    // An empty file is no system error, so the log must not add an error text that speaks of
    // success.
    EXPECT_THAT(ExpectFailedStart(host, -997, "is empty"), testing::Not(HasSubstr("success")));
    EXPECT_EQ(g_driver.Count("clGetPlatformIDs"), 0);

    // Renaming replaces the emptied file at this path with the whole one.
    std::filesystem::rename(path + ".whole", path);
    ExpectWorkingStart(host);
}

FRESH_TEST(Faults, GarbageWithoutASealIsRefusedByTheDriver)
{
    const ScratchRoot root;
    const std::string path = platform::DevicePath(GPU_PROGRAM_PATH);
    // With the seal gone, the library has nothing to hold the content against, so the 5000 bytes
    // get as far as the driver. The message is therefore the runtime's and not "is damaged".
    std::filesystem::remove(path + SEAL_SUFFIX);
    std::ofstream(path) << std::string(5000, 'x');
    CameraHost host(SMALL);
    ExpectFailedStart(host, -997, "no OpenCL device can run");
}

// The message names the procedure and the line at which it failed, twice.
FRESH_TEST(Faults, AFailedConversionOfTheFramesNamesTheLineOfItsProcedure)
{
    std::set<int> places;
    for (const bool inFlush : {false, true}) {
        const LogCapture log;
        CameraHost host(SMALL);
        ASSERT_EQ(host.Init(), FRC_OK);
        for (int n = 0; n < 4; ++n) ASSERT_EQ(host.Feed(KNOWN_CLIP.Frame(n)), FRC_OK);
        g_driver.Fail("clCreateBuffer", 1);
        EXPECT_EQ(inFlush ? host.Flush() : host.Feed(KNOWN_CLIP.Frame(4)), -1000);
        const std::string complaints = log.Complaints();
        // Searches backwards from the message for the bracket that opens its prefix.
        const size_t start = complaints.rfind('[', complaints.find("convert cl memory"));
        ASSERT_NE(start, std::string::npos) << complaints;
        char prefixName[32] = {};
        char name[32] = {};
        int prefixLine = 0;
        int line = 0;
        // A line such as "[ MEMCMainProc - 120 ] MEMCMainProc:120" yields all four fields. The
        // widths of 31 leave room for the closing zero in buffers of 32, and the second name stops
        // at the colon.
        ASSERT_EQ(sscanf(complaints.c_str() + start, "[ %31s - %d ] %31[^:]:%d", prefixName, &prefixLine, name, &line),
                  4);
        EXPECT_STREQ(name, inFlush ? "MCforLastInterpolation" : "MEMCMainProc");
        EXPECT_STREQ(prefixName, name);
        EXPECT_EQ(prefixLine, line);
        places.insert(line);
        host.Destroy();
    }
    EXPECT_EQ(places.size(), 2u) << "each procedure converts at a line of its own";
}

class FailingGpuCall : public testing::TestWithParam<Fault> {};

// Each fault is tried in a frame and in the flush, with a child for each, so that what one leaves
// behind cannot reach the other.
TEST_P(FailingGpuCall, FailsTheFrameAndTheStreamStartsOver)
{
    for (const bool inFlush : {false, true}) InFreshProcess([&] { ExpectFailedCallAndRecovery(GetParam(), inFlush); });
}

// A function's name counts its calls whichever kernel they serve, so the tenth clFlush turns up in
// the message for fuzzyFinal; a kernel's name counts its own launches. A frame and the flush must
// both reach `nth`, since each entry is used for both.
INSTANTIATE_TEST_SUITE_P(Faults, FailingGpuCall,
                         testing::Values(Fault{"clCreateBuffer", 5, -1000, "convert cl memory returns error!"},
                                         Fault{"clSetKernelArg", 15, -995, "setKernelArg is failed! status is -5"},
                                         Fault{"computeNullSadNew", 1, -995,
                                               "clEnqueueNDRangeKernel is failed!,commit_status:-5"},
                                         Fault{"blendCellNew", 1, -995, "commit kernel fail,blendCellNew! return -5"},
                                         Fault{"blendCellNewOut", 3, -995, "commit kernel fail! return -5"},
                                         Fault{"blendCellOri", 2, -995, "commit kernel fail,blendCellOri! return -5"},
                                         Fault{"clFlush", 10, -995, "commit kernel fail,fuzzyFinal! return -5"},
                                         Fault{"clFinish", 1, -995, "Process finish OpenCL fail! return -5"},
                                         Fault{"clFinish", 4, -995, "Process finish OpenCL fail! return -5"}));

// A stream's frames go round a ring of slots, and an interval hands its bordered planes on to the next. A stream
// that starts over must not take them from the one before, whichever slot that one ended in.
FRESH_TEST(Faults, AStreamThatStartsOverTakesNothingFromWhereTheOneBeforeEnded)
{
    const LogCapture quiet;
    const Clip before{SMALL, {9, -5}, 8, 3};
    CameraHost host(SMALL);
    ASSERT_EQ(host.Init(), FRC_OK);
    // With frames = 5, frames 0 to 4 are taken and frame 5 fails; in the last round frame 9 fails.
    // The consecutive lengths make the streams end at successive points.
    for (int frames = 5; frames < 10; ++frames) {
        for (int n = 0; n < frames; ++n) ASSERT_EQ(host.Feed(before.Frame(n)), FRC_OK);
        g_driver.Fail("clFinish", 1);
        EXPECT_NE(host.Feed(before.Frame(frames)), FRC_OK);
        EXPECT_EQ(host.Play(KNOWN_CLIP), KNOWN_CHECKSUM) << "after " << frames << " frames";
    }
}

// A camera service opens the library itself, and may be short of address space by its second stream: a thread that
// the library starts then must find all it needs, or the call must fail with a code. Nothing may end the process.
TEST(Faults, ASecondStreamShortOfAddressSpaceGetsCodesAndTheHostGoesOn)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's own allocator ends the process when the address space runs out";
#else
    InFreshProcess([] {
        constexpr unsigned CHILD_SECONDS = 60;  // a child still there by then hangs, and the alarm ends it
        alarm(CHILD_SECONDS);
        void* library = dlopen(VORLANE_LIBRARY, RTLD_NOW);
        ASSERT_NE(library, nullptr) << dlerror();
        CameraHost host(SMALL);
        host.CallInto(library);
        // The first stream runs without a limit, so that the library and the OpenCL runtime are
        // already set up when address space gets short.
        ExpectWorkingStart(host);
        EXPECT_EQ(host.Destroy(), FRC_OK);

        const LogCapture quiet;
        long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        // The first number in statm is the process's size in pages: 50000 pages of 4096 bytes give
        // a limit of 204800000. New mappings beyond the present size are then refused, while
        // memory already mapped can be used again.
        const rlimit limit{static_cast<rlim_t>(pages * sysconf(_SC_PAGESIZE)), RLIM_INFINITY};
        ASSERT_EQ(setrlimit(RLIMIT_AS, &limit), 0);
        ASSERT_EQ(host.Init(), FRC_OK) << "the stream must get as far as starting its workers";
        std::vector<int> results;
        // Collected instead of asserted one by one, because a frame may fail here and the host
        // still sends the next.
        for (int n = 0; n < 6; ++n) results.push_back(host.Feed(KNOWN_CLIP.Frame(n)));
        EXPECT_THAT(results, Each(AnyOf(FRC_OK, FRC_ERR_GENERAL, FRC_ERR_GPU_COMMIT, FRC_ERR_STATE, FRC_ERR_ARGUMENT,
                                        FRC_ERR_MEMORY)));
        EXPECT_EQ(host.Destroy(), FRC_OK);
    });
#endif
}

FRESH_TEST(Teardown, WaitsForTheGpuAndReleasesItsObjectsBeforeTheirMemory)
{
    CameraHost host(SMALL);
    ASSERT_EQ(host.Init(), FRC_OK);
    // A copy, since the driver's own map drops an entry when its object is released.
    std::map<cl_mem, void*> shared = g_driver.liveMemory;
    EXPECT_EQ(shared.size(), 34u);
    // From here on, the count of clFinish covers Destroy alone.
    g_driver.TakeCalls();
    host.heap.onFree = [&](const HostHeap::Block& block) {
        for (const auto& [mem, data] : shared) {
            // Reads as a condition: a block that lies under no memory object passes, and one that
            // does needs exactly one clFinish so far and its object already released.
            EXPECT_TRUE(data != block.data || (g_driver.Count("clFinish") == 1 && g_driver.liveMemory.count(mem) == 0));
        }
    };
    EXPECT_EQ(host.Destroy(), FRC_OK);
}
