/*
 * Sets up an OpenCL device in a fixed order, from platform and device through vendor and
 * extensions to context and queue, and stops at the first step that fails. GetInstance runs that
 * set-up on its first call and then builds the program in the resulting context. The steps work
 * through the object's fields: status holds the latest result, and device feeds the later queries,
 * the context and the build.
 */
#include "frcAlgorithm/nuv/source/opencl_runtime.h"

#include <CL/cl_ext.h>

#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "frcAlgorithm/common/log.h"
#include "frcAlgorithm/common/never_destroyed.h"
#include "platform/gpu_threads.h"

// The steps of the constructor log under its name.
#define SETUP_LOG(level, ...) FRC_LOG_AT(level, "OpenCL", __LINE__, __VA_ARGS__)
#define SETUP_FAIL(...) (SETUP_LOG(LEVEL_ERROR, __VA_ARGS__), false)

namespace {

// Reads an extension list through query(size, text, sizeOut) and looks for `name` in it. A failed query is
// left in `status` for the caller to report.
template <class Query>
bool FindExtension(Query query, const char* name, const char* noMemoryMessage, cl_int& status, bool& found)
{
    size_t size = 0;
    status = query(0, nullptr, &size);
    if (status != CL_SUCCESS) return false;
    // Here, and after a failed allocation, status is still CL_SUCCESS, which tells the caller that
    // the message is already logged.
    if (size == 0) return SETUP_FAIL("bufferSize is error!");

    // The extra zeroed byte keeps the text terminated for strstr, whatever the driver writes into
    // the first size bytes.
    const std::unique_ptr<char[]> list(new (std::nothrow) char[size + 1]());
    if (!list) return SETUP_FAIL("%s", noMemoryMessage);
    status = query(size, list.get(), nullptr);
    found = strstr(list.get(), name) != nullptr;
    return status == CL_SUCCESS;
}

}  // namespace

OpenCL::OpenCL()
{
    // Lives until the constructor returns, so it spans every driver call of the set-up.
    const platform::GpuThreadPlacement placement;
    cl_platform_id platform = nullptr;
    bool hasPriorityHints = false;
    if (FindDevice(platform) && ReadVendor(platform) && ReadPriorityHints(platform, hasPriorityHints)) {
        CreateQueue(hasPriorityHints);
    }
}

OpenCL::~OpenCL()
{
    Release();
}

void OpenCL::Release()
{
    // Each field is nulled as it is released, so a second call, such as the destructor's, finds
    // nothing left to release.
    if (program) clReleaseProgram(std::exchange(program, nullptr));
    if (commandQueue) clReleaseCommandQueue(std::exchange(commandQueue, nullptr));
    if (context) clReleaseContext(std::exchange(context, nullptr));
}

OpenCL* OpenCL::GetInstance(bool isBinary, const void* programData, size_t programLength)
{
    static OpenCL* const instance = [&] {
        static NeverDestroyed<OpenCL> runtime;
        runtime->CreateProgram(isBinary, programData, programLength);
        // Stored before sExists, so a thread that sees the flag set also reads the right process.
        // Both are set even if the set-up failed.
        sProcess = getpid();
        sExists = true;
        return &*runtime;
    }();
    return instance;
}

bool OpenCL::FindDevice(cl_platform_id& platform)
{
    status = clGetPlatformIDs(1, &platform, nullptr);
    if (status != CL_SUCCESS) return SETUP_FAIL("clGetPlatformIDs is error! %d\n", status);
    status = clGetDeviceIDs(platform, CL_DEVICE_TYPE_DEFAULT, 1, &device, nullptr);
    if (status != CL_SUCCESS) return SETUP_FAIL("clGetDeviceIDs is error! %d\n", status);
    return true;
}

bool OpenCL::ReadVendor(cl_platform_id platform)
{
    char vendor[128] = {};
    status = clGetPlatformInfo(platform, CL_PLATFORM_VENDOR, sizeof vendor, vendor, nullptr);
    if (status != CL_SUCCESS) return SETUP_FAIL("clGetPlatformInfo is error! %d line %d\n", status, __LINE__);
    isQualcomm = strcmp(vendor, "QUALCOMM") == 0;
    nonQualcomm = !isQualcomm;
    SETUP_LOG(LEVEL_INFO, "infoBuf  is %s\n", vendor);
    return true;
}

bool OpenCL::ReadPriorityHints(cl_platform_id platform, bool& hasPriorityHints)
{
    const auto ofPlatform = [&](auto... rest) { return clGetPlatformInfo(platform, CL_PLATFORM_EXTENSIONS, rest...); };
    if (!FindExtension(ofPlatform, "cl_khr_priority_hints", "extData malloc failed!\n", status, hasPriorityHints)) {
        if (status == CL_SUCCESS) return false;
        return SETUP_FAIL("Error: Fail to get platform Info. (clGetPlatformInfo). status = %d\n", status);
    }
    const auto ofDevice = [&](auto... rest) { return clGetDeviceInfo(device, CL_DEVICE_EXTENSIONS, rest...); };
    bool hasVendorHint = false;
    // This hint is only logged; the queue's priority follows the platform's list alone. A failed
    // query still ends the set-up before a context exists.
    if (!FindExtension(ofDevice, "cl_qcom_priority_hint", "Error: extData is nullptr\n", status, hasVendorHint)) {
        if (status == CL_SUCCESS) return false;
        return SETUP_FAIL("Error: clGetDeviceInfo %d LINE %d\n", status, __LINE__);
    }
    SETUP_LOG(LEVEL_INFO, "ARMPropertie = %d QCOMPropertie = %d\n", hasPriorityHints, hasVendorHint);
    return true;
}

void OpenCL::CreateQueue(bool highPriority)
{
    context = clCreateContext(nullptr, 1, &device, nullptr, nullptr, &status);
    if (status != CL_SUCCESS) return SETUP_LOG(LEVEL_ERROR, "clCreateContext is error! %d\n", status);

    // A zero in the name position ends the list; the one after CL_QUEUE_PROPERTIES is its value
    // and gives an in-order queue without profiling.
    const cl_queue_properties plain[] = {CL_QUEUE_PROPERTIES, 0, 0};
    const cl_queue_properties urgent[] = {CL_QUEUE_PROPERTIES, 0, CL_QUEUE_PRIORITY_KHR, CL_QUEUE_PRIORITY_HIGH_KHR, 0};
    commandQueue = clCreateCommandQueueWithProperties(context, device, highPriority ? urgent : plain, &status);
}

void OpenCL::CreateProgram(bool isBinary, const void* data, size_t length)
{
    if (!data || length == 0) return FRC_LOGE("programData is null or programelen is 0\n");
    if (program) clReleaseProgram(program);

    const auto* binary = static_cast<const unsigned char*>(data);
    const auto* source = static_cast<const char*>(data);
    // With a null context the driver refuses the call, status takes the error and program becomes
    // null.
    program = isBinary ? clCreateProgramWithBinary(context, 1, &device, &length, &binary, nullptr, &status)
                       : clCreateProgramWithSource(context, 1, &source, &length, &status);
    if (status != CL_SUCCESS) return;
    // A failed build keeps the program object, from which the build log can still be read.
    status = clBuildProgram(program, 1, &device, nullptr, nullptr, nullptr);
    if (status != CL_SUCCESS) FRC_LOGE("clBuildProgram is error!\n");
}
