/*
 * Stands between the library and the OpenCL driver by defining the driver's functions in the test
 * program, along with two system functions. A call is answered from the fields that a test set in
 * g_driver, made to fail, or passed on to the real function. Record keeps the names of calls and
 * launches in order and decides whether one fails. A test sets the fields or calls Fail, runs the
 * library, and then looks at Count, TakeCalls or the recorded arguments.
 */
#include "tests/system/fake_driver.h"

#include <dlfcn.h>
#include <sched.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "tests/support/failing_new.h"
#include "tests/support/host_heap.h"

// Never destroyed, because the library still calls it while the process exits.
FakeDriver& g_driver = *new FakeDriver;

// `nth` counts from now, so 1 fails the next call. A kernel's name works as well as a function's,
// since launches are recorded under it. One failure can be set at a time; a new one replaces it.
void FakeDriver::Fail(const std::string& function, int nth)
{
    const std::lock_guard lock(mMutex);
    mFailingFunction = function;
    mCallsUntilFailure = nth;
}

int FakeDriver::Count(const std::string& call)
{
    const std::lock_guard lock(mMutex);
    return std::count(mCalls.begin(), mCalls.end(), call);
}

std::vector<std::string> FakeDriver::TakeCalls()
{
    const std::lock_guard lock(mMutex);
    // Leaves an empty list, so the next TakeCalls returns only what came after this one.
    return std::exchange(mCalls, {});
}

bool FakeDriver::Record(const std::string& call)
{
    const std::lock_guard lock(mMutex);
    mCalls.push_back(call);
    // With 2 set, the first match lowers the count to 1 and passes, and the second lowers it to 0
    // and fails. Later matches stop at the test for more than 0. Other names never reach the
    // decrement.
    return call == mFailingFunction && mCallsUntilFailure > 0 && --mCallsUntilFailure == 0;
}

// RTLD_NEXT finds the definition after this program's own. Calling the function by its plain name
// would lead back here.
#define REAL(function) reinterpret_cast<decltype(&function)>(dlsym(RTLD_NEXT, #function))
// For a function that returns its status, and for one that returns an object and writes `status`.
#define STATUS_CALL(function, ...) (g_driver.Record(#function) ? FakeDriver::FAILURE : REAL(function)(__VA_ARGS__))
// Uses the caller's parameter named `status`, which must not be null when the call is to fail, and
// passes it on as the last argument.
#define CREATE_CALL(function, ...) \
    (g_driver.Record(#function) ? (*status = FakeDriver::FAILURE, nullptr) : REAL(function)(__VA_ARGS__, status))

namespace {

// Either pointer may be null, as in OpenCL's queries: a caller can ask for the size first and for
// the value next. The size is the full length even if `room` cut the value short.
cl_int Answer(const void* answer, size_t length, size_t room, void* value, size_t* size)
{
    if (value) memcpy(value, answer, std::min(length, room));
    if (size) *size = length;
    return CL_SUCCESS;
}

template <class T>
std::vector<T> ReadProperties(const T* list)
{
    std::vector<T> pairs;
    // The list is pairs of key and value, ended by a zero key. A zero value does not end it,
    // because only every second entry is tested. The ending zero is not copied, and a null list
    // gives an empty vector.
    for (; list && *list != 0; list += 2) pairs.insert(pairs.end(), list, list + 2);
    return pairs;
}

cl_mem ImportMemory(cl_context context, cl_mem_flags flags, const cl_import_properties_arm* properties, void* memory,
                    size_t size, cl_int* status)
{
    const NewFailuresPaused paused;  // the real driver's calls do not fail, nor do the records of them
    g_driver.Record("clImportMemoryARM");
    g_driver.importProperties = ReadProperties(properties);
    // With properties, `memory` points to a descriptor, which in HostHeap is the block's number,
    // so the block is looked up by it. Without them it is the host address itself.
    if (properties) memory = HostHeap::Current().FindByNumber(*static_cast<int*>(memory)).data;
    // Goes past this file's clCreateBuffer, so an import is not recorded as a buffer's creation
    // and does not enter liveMemory.
    return REAL(clCreateBuffer)(context, flags | CL_MEM_USE_HOST_PTR, size, memory, status);
}

}  // namespace

cl_int clGetPlatformIDs(cl_uint room, cl_platform_id* platforms, cl_uint* count)
{
    const NewFailuresPaused paused;
    return STATUS_CALL(clGetPlatformIDs, room, platforms, count);
}

cl_int clGetDeviceIDs(cl_platform_id platform, cl_device_type type, cl_uint room, cl_device_id* devices, cl_uint* count)
{
    const NewFailuresPaused paused;
    return STATUS_CALL(clGetDeviceIDs, platform, type, room, devices, count);
}

cl_int clGetPlatformInfo(cl_platform_id platform, cl_platform_info name, size_t room, void* value, size_t* size)
{
    const NewFailuresPaused paused;
    const std::string& posed = name == CL_PLATFORM_VENDOR ? g_driver.vendor : g_driver.platformExtensions;
    // The length includes the ending zero, as OpenCL counts it. An answer given here is not
    // recorded and cannot be made to fail; with an empty string the real platform is asked.
    if (!posed.empty()) return Answer(posed.c_str(), posed.size() + 1, room, value, size);
    return STATUS_CALL(clGetPlatformInfo, platform, name, room, value, size);
}

cl_int clGetDeviceInfo(cl_device_id device, cl_device_info name, size_t room, void* value, size_t* size)
{
    const NewFailuresPaused paused;
    constexpr cl_device_info PARTIAL_WORK_GROUPS = 0x1065;
    const cl_bool yes = CL_TRUE;
    const std::string& posed = g_driver.deviceExtensions;
    if (name == CL_DEVICE_EXTENSIONS && !posed.empty()) {
        return Answer(posed.c_str(), posed.size() + 1, room, value, size);
    }
    // If the field is false, the real device answers.
    if (name == PARTIAL_WORK_GROUPS && g_driver.hasPartialWorkGroups) {
        return Answer(&yes, sizeof yes, room, value, size);
    }
    return STATUS_CALL(clGetDeviceInfo, device, name, room, value, size);
}

void* clGetExtensionFunctionAddress(const char* name)
{
    const NewFailuresPaused paused;
    g_driver.Record("clGetExtensionFunctionAddress");
    // Any other name gets null, even if the real driver knows it, so the library finds no
    // extension function but the one offered.
    const bool offered = g_driver.hasImportExtension && strcmp(name, "clImportMemoryARM") == 0;
    return offered ? reinterpret_cast<void*>(ImportMemory) : nullptr;
}

cl_context clCreateContext(const cl_context_properties* properties, cl_uint count, const cl_device_id* devices,
                           void (*notify)(const char*, const void*, size_t, void*), void* user, cl_int* status)
{
    const NewFailuresPaused paused;
    return CREATE_CALL(clCreateContext, properties, count, devices, notify, user);
}

cl_command_queue clCreateCommandQueueWithProperties(cl_context context, cl_device_id device,
                                                    const cl_queue_properties* properties, cl_int* status)
{
    const NewFailuresPaused paused;
    g_driver.queueProperties = ReadProperties(properties);
    // The properties asked for are kept for the test, but the real queue is made without any, so
    // the real driver need not support them.
    return CREATE_CALL(clCreateCommandQueueWithProperties, context, device, nullptr);
}

cl_program clCreateProgramWithBinary(cl_context context, cl_uint count, const cl_device_id* devices,
                                     const size_t* lengths, const unsigned char** binaries, cl_int* each,
                                     cl_int* status)
{
    const NewFailuresPaused paused;
    return CREATE_CALL(clCreateProgramWithBinary, context, count, devices, lengths, binaries, each);
}

cl_int clBuildProgram(cl_program program, cl_uint count, const cl_device_id* devices, const char* options,
                      void (*notify)(cl_program, void*), void* user)
{
    const NewFailuresPaused paused;
    return STATUS_CALL(clBuildProgram, program, count, devices, options, notify, user);
}

cl_kernel clCreateKernel(cl_program program, const char* name, cl_int* status)
{
    const NewFailuresPaused paused;
    return CREATE_CALL(clCreateKernel, program, name);
}

cl_mem clCreateBuffer(cl_context context, cl_mem_flags flags, size_t size, void* memory, cl_int* status)
{
    const NewFailuresPaused paused;
    // Kept before `flags` is replaced below, so a test sees what the library asked for.
    g_driver.bufferFlags = flags;
    if (flags & CL_MEM_EXT_HOST_PTR_QCOM) {
        // With this flag `memory` points to a record that describes the memory and not to the
        // memory itself. The record is copied for the test, and the host address in it takes its
        // place.
        g_driver.ionRecord = *static_cast<cl_mem_ion_host_ptr*>(memory);
        memory = g_driver.ionRecord.ion_hostptr;
    }
    // The real driver gets this one flag in place of the caller's. With a copy, later writes to
    // the host's memory do not reach the buffer. Both flags need a host pointer, so `memory` must
    // not be null.
    flags = g_driver.copiesHostPointers ? CL_MEM_COPY_HOST_PTR : CL_MEM_USE_HOST_PTR;
    cl_mem mem = CREATE_CALL(clCreateBuffer, context, flags, size, memory);
    // Only buffers that were really made are listed, each with its host address.
    if (mem) g_driver.liveMemory[mem] = memory;
    return mem;
}

cl_int clSetKernelArg(cl_kernel kernel, cl_uint index, size_t size, const void* value)
{
    const NewFailuresPaused paused;
    return STATUS_CALL(clSetKernelArg, kernel, index, size, value);
}

cl_int clEnqueueNDRangeKernel(cl_command_queue queue, cl_kernel kernel, cl_uint dims, const size_t* offset,
                              const size_t* global, const size_t* local, cl_uint waits, const cl_event* waitList,
                              cl_event* event)
{
    const NewFailuresPaused paused;
    // Room for a name of 63 characters and its zero.
    char name[64] = {};
    clGetKernelInfo(kernel, CL_KERNEL_FUNCTION_NAME, sizeof name, name, nullptr);
    // Recorded before the enqueue itself, so a test can fail the launch of one kernel, or an nth
    // launch of any by the name clEnqueueNDRangeKernel. A launch failed here leaves no entry of
    // the second kind.
    if (g_driver.Record(name)) return FakeDriver::FAILURE;
    return STATUS_CALL(clEnqueueNDRangeKernel, queue, kernel, dims, offset, global, local, waits, waitList, event);
}

cl_int clFlush(cl_command_queue queue)
{
    const NewFailuresPaused paused;
    return STATUS_CALL(clFlush, queue);
}

cl_int clFinish(cl_command_queue queue)
{
    const NewFailuresPaused paused;
    return STATUS_CALL(clFinish, queue);
}

cl_int clReleaseMemObject(cl_mem mem)
{
    const NewFailuresPaused paused;
    // Erased before the release, because afterwards the driver may use the same handle for a new
    // buffer.
    g_driver.liveMemory.erase(mem);
    return STATUS_CALL(clReleaseMemObject, mem);
}

cl_int clReleaseKernel(cl_kernel kernel)
{
    const NewFailuresPaused paused;
    return STATUS_CALL(clReleaseKernel, kernel);
}

int sched_setaffinity(pid_t thread, size_t size, const cpu_set_t* cpus) noexcept
{
    return g_driver.hasFastCores ? REAL(sched_setaffinity)(thread, size, cpus) : -1;
}

// Exported, because it is the C++ library that calls it.
__attribute__((visibility("default"))) int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                                                          void* (*body)(void*), void* argument) noexcept
{
    // The pause belongs to the calling thread and ends when this returns. The new thread has
    // counters of its own, so its body is not paused.
    const NewFailuresPaused paused;
    // pthread_create returns its error instead of setting errno. EAGAIN is its answer when no more
    // threads can be had, and std::thread turns it into a std::system_error.
    return g_driver.Record("pthread_create") ? EAGAIN : REAL(pthread_create)(thread, attributes, body, argument);
}

void ConfineToOneCpu()
{
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    CPU_SET(sched_getcpu(), &cpus);
    // This is the function above, so hasFastCores may be cleared only afterwards; the other way
    // round the call would return -1 and confine nothing. Once it is cleared, the library's own
    // requests are refused. Threads started from this one inherit the single CPU.
    sched_setaffinity(0, sizeof cpus, &cpus);
    g_driver.hasFastCores = false;
}
