/*
 * Checks that the GPU works directly on the host's memory by each way of sharing it, and that the
 * runtime's set-up reports its failures and picks its queue's properties correctly. A small kernel
 * triples bytes that the test writes and reads through the host's own pointer, so a hidden copy
 * shows up as wrong values. The fake driver's vendor and extension settings choose the way of
 * sharing, and they are set before the runtime is first used. The driver's record then tells which
 * flags or properties the library asked for.
 */
#include <gmock/gmock.h>

#include <cstring>

#include "frcAlgorithm/nuv/source/buffer.h"
#include "frcAlgorithm/nuv/source/opencl_runtime.h"
#include "platform/gpu_driver.h"
#include "tests/support/host_heap.h"
#include "tests/support/log_capture.h"
#include "tests/system/fake_driver.h"
#include "tests/system/fresh_process.h"

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// Serves as the buffer's size in bytes and as the number of work items, one for each byte.
constexpr size_t SIZE = 256;

// The source is built only if this is the process's first use of the runtime; a later call returns
// the same object as it is.
const OpenCL& StartGpu()
{
    const char* source = "kernel void triple(global uchar* p) { p[get_global_id(0)] *= 3; }";
    return *OpenCL::GetInstance(false, source, strlen(source));
}

// Twice, with the host writing in between: a copy made at the start would pass once.
void ExpectKernelAndHostShareABuffer()
{
    const OpenCL& gpu = StartGpu();
    const nuv::Buffer buffer(SIZE, 1);
    // Declared after the buffer, so it is destroyed before the memory it refers to.
    CLAddr shared;
    ASSERT_EQ(buffer.Convert(&shared), CL_SUCCESS);
    cl_int status = 0;
    cl_kernel kernel = clCreateKernel(gpu.program, "triple", &status);
    clSetKernelArg(kernel, 0, sizeof(cl_mem), &shared.mem);
    auto* bytes = static_cast<uint8_t*>(shared.host);
    // Both results fit in a byte, 15 and 210. A value above 85 would wrap in the kernel's uchar
    // and no longer equal 3 * value.
    for (const int value : {5, 70}) {
        memset(bytes, value, SIZE);
        ASSERT_EQ(clEnqueueNDRangeKernel(gpu.commandQueue, kernel, 1, nullptr, &SIZE, nullptr, 0, nullptr, nullptr), 0);
        // The launch is only queued until this returns; reading the bytes earlier could find them
        // unchanged.
        clFinish(gpu.commandQueue);
        EXPECT_EQ(std::count(bytes, bytes + SIZE, 3 * value), int{SIZE});
    }
    clReleaseKernel(kernel);
}

}  // namespace

FRESH_TEST(GpuMemory, WithoutTheImportExtensionAHostPointerBufferIsShared)
{
    const RegisteredHeap heap;
    ExpectKernelAndHostShareABuffer();
    EXPECT_EQ(g_driver.bufferFlags, cl_mem_flags{CL_MEM_READ_WRITE | CL_MEM_USE_HOST_PTR});
    // Holds only once the helper has returned and its objects are gone.
    EXPECT_EQ(g_driver.Count("clReleaseMemObject"), g_driver.Count("clCreateBuffer"));
}

FRESH_TEST(GpuMemory, TheImportExtensionTakesTheDescriptorOrElseTheHostMemory)
{
    RegisteredHeap heap;
    const LogCapture log;
    g_driver.vendor = "QUALCOMM Inc.";
    g_driver.hasImportExtension = true;

    heap.hasDescriptors = true;
    ExpectKernelAndHostShareABuffer();
    EXPECT_THAT(g_driver.importProperties, ElementsAre(0x40B2, 0x40B4));
    EXPECT_EQ(log.Count("get FD Failed"), 0);

    // The lack of a descriptor is logged but is no failure. The driver keeps just the last
    // properties it was given, so they are checked after each conversion.
    heap.hasDescriptors = false;
    ExpectKernelAndHostShareABuffer();
    EXPECT_THAT(g_driver.importProperties, ElementsAre());
    EXPECT_EQ(log.Count("get FD Failed"), 1);
    EXPECT_EQ(g_driver.Count("clImportMemoryARM"), 2);
    // Two conversions share one lookup of the import function.
    EXPECT_EQ(g_driver.Count("clGetExtensionFunctionAddress"), 1);
}

FRESH_TEST(GpuMemory, TheIonPathWrapsTheDescriptorCoherently)
{
    RegisteredHeap heap;
    heap.hasDescriptors = true;
    // This vendor without the import extension leads to the ion path; with the extension, the test
    // above gets an import instead.
    g_driver.vendor = "QUALCOMM";
    ExpectKernelAndHostShareABuffer();
    EXPECT_EQ(g_driver.bufferFlags, 0x20000008u);
    EXPECT_EQ(g_driver.ionRecord.ext_host_ptr.allocation_type, 0x40A8u);
    EXPECT_EQ(g_driver.ionRecord.ext_host_ptr.host_cache_policy, 0x40A9u);
    EXPECT_EQ(g_driver.ionRecord.ion_filedesc, 1);
}

// The driver is not told to fail a call, so the conversion must detect the copy itself, return an
// error and leave no memory object behind.
TEST(GpuMemory, ADriverThatWouldWorkOnACopyIsRefused)
{
    for (const char* vendor : {"QUALCOMM", "a desktop card"}) {
        InFreshProcess([&] {
            const RegisteredHeap heap;
            const LogCapture log;
            g_driver.vendor = vendor;
            g_driver.copiesHostPointers = true;
            StartGpu();
            CLAddr shared;
            EXPECT_NE(nuv::Buffer(SIZE, 1).Convert(&shared), CL_SUCCESS);
            EXPECT_EQ(shared.mem, nullptr);
            EXPECT_THAT(log.Complaints(), HasSubstr("would work on a copy"));
            EXPECT_THAT(log.Complaints(), HasSubstr("[NUV]Buffer(size=256, offset=0) convert to CLAddr fail!"));
        });
    }
}

FRESH_TEST(OpenClRuntime, OnlyThePlatformsHintRaisesTheQueuesPriority)
{
    const LogCapture log;
    g_driver.deviceExtensions = "cl_a cl_qcom_priority_hint";
    // Constructed directly, not through GetInstance, so that one process can go through set-up
    // twice with different extensions. The 0 expected below is the value that belongs to
    // CL_QUEUE_PROPERTIES, not the end of the list.
    const OpenCL plain;
    EXPECT_THAT(g_driver.queueProperties, ElementsAre(CL_QUEUE_PROPERTIES, 0));
    EXPECT_THAT(log.Text(), HasSubstr("ARMPropertie = 0 QCOMPropertie = 1"));

    g_driver.platformExtensions = "cl_khr_priority_hints cl_b";
    const OpenCL urgent;
    EXPECT_THAT(g_driver.queueProperties,
                ElementsAre(CL_QUEUE_PROPERTIES, 0, CL_QUEUE_PRIORITY_KHR, CL_QUEUE_PRIORITY_HIGH_KHR));
}

FRESH_TEST(OpenClRuntime, SetUpStopsAtTheFirstFailureAndNamesIt)
{
    // The -5 in each message is the driver's FAILURE, CL_OUT_OF_RESOURCES. The first and third
    // clGetPlatformInfo calls have messages of their own, which is why a case needs a number.
    const std::tuple<const char*, int, const char*> cases[] = {
        {"clGetPlatformIDs", 1, "clGetPlatformIDs is error! -5"},
        {"clGetDeviceIDs", 1, "clGetDeviceIDs is error! -5"},
        {"clGetPlatformInfo", 1, "clGetPlatformInfo is error! -5 line"},
        {"clGetPlatformInfo", 3, "Fail to get platform Info. (clGetPlatformInfo). status = -5"},
        {"clGetDeviceInfo", 1, "Error: clGetDeviceInfo -5 LINE"},
        {"clCreateContext", 1, "clCreateContext is error! -5"},
    };
    for (const auto& [function, nth, message] : cases) {
        const LogCapture log;
        g_driver.Fail(function, nth);
        // The temporary object runs the whole set-up anew, and a failure before the queue is made
        // leaves commandQueue null.
        EXPECT_EQ(OpenCL().commandQueue, nullptr);
        EXPECT_THAT(log.Complaints(), HasSubstr(message));
    }
}

FRESH_TEST(OpenClRuntime, WithoutAContextAConversionFailsAsTheDriverWould)
{
    const RegisteredHeap heap;
    const LogCapture log;
    g_driver.Fail("clGetPlatformIDs");  // so the vendor is not known either
    ASSERT_EQ(OpenCL::GetInstance()->context, nullptr);
    CLAddr plane;
    EXPECT_EQ(nuv::Buffer(SIZE, 1).Convert(&plane), CL_INVALID_CONTEXT);
    EXPECT_EQ(plane.mem, nullptr);
    EXPECT_THAT(log.Complaints(), HasSubstr("[NUV]Buffer(size=256, offset=0) convert to CLAddr fail! status=-34"));
    // With no context there was nothing to compare, so the log must not blame a copying driver.
    EXPECT_THAT(log.Complaints(), testing::Not(HasSubstr("copy")));
}

FRESH_TEST(OpenClRuntime, OnlyTheFirstUseBuildsAProgram)
{
    const LogCapture log;
    // Uses up the one chance to build: the object now exists without a program, and the source
    // that StartGpu passes later changes nothing.
    OpenCL::GetInstance();
    EXPECT_THAT(log.Complaints(), HasSubstr("programData is null or programelen is 0"));
    EXPECT_EQ(StartGpu().program, nullptr);
}

FRESH_TEST(WorkGroups, AreReplacedOnlyWhereTheDeviceNeedsThemToDivideTheRange)
{
    const OpenCL& gpu = StartGpu();
    cl_int status = 0;
    cl_kernel kernel = clCreateKernel(gpu.program, "triple", &status);
    // 161 * 99 is 15939, which leaves 3 when divided by 8, and so does 91. The group of 8 by 8
    // therefore divides neither side.
    const size_t global[] = {161 * 99, 91};
    size_t local[] = {8, 8};

    // This case comes first because FitWorkGroup writes its answer into `local`, and the next case
    // needs the 8 by 8 still there.
    g_driver.hasPartialWorkGroups = true;
    platform::FitWorkGroup(gpu.device, kernel, global, local);
    EXPECT_THAT(local, ElementsAre(8, 8));

    g_driver.hasPartialWorkGroups = false;
    platform::FitWorkGroup(gpu.device, kernel, global, local);
    // The remainders are unsigned, so their sum is 0 only if both are. Taking the whole range as
    // one group would pass this too, but its 1450449 items break the bound below.
    EXPECT_EQ(global[0] % local[0] + global[1] % local[1], 0u);
    EXPECT_LE(local[0] * local[1], 4096u);
    clReleaseKernel(kernel);
}
