#include "platform/gpu_driver.h"

#include <CL/cl_ext.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

namespace platform {
namespace {

constexpr cl_uint HOST_CACHE_IO_COHERENT = 0x40A9;
constexpr cl_device_info NON_UNIFORM_WORK_GROUP_SUPPORT = 0x1065;  // known to OpenCL 3.0 drivers

// Has the device copy one byte of `probe` to the next, and looks at the result without asking for it back.
// The second round finds a driver that read the host's memory only once.
cl_int TryRoundTrips(cl_command_queue queue, cl_mem buffer, volatile uint8_t* probe)
{
    for (const uint8_t mark : {0x5A, 0xC3}) {
        probe[0] = mark;
        cl_int status = clEnqueueCopyBuffer(queue, buffer, buffer, 0, 1, 1, 0, nullptr, nullptr);
        if (status == CL_SUCCESS) status = clFinish(queue);
        if (status != CL_SUCCESS) return status;
        if (probe[1] != mark) return MEMORY_NOT_SHARED;
    }
    return CL_SUCCESS;
}

cl_int CheckHostPointersAreShared(cl_context context, cl_command_queue queue)
{
    static std::atomic<bool> proven{false};
    if (proven) return CL_SUCCESS;

    // Aligned no better than the host's blocks. Static, since a copy may still be queued after a failed wait.
    alignas(32) static uint8_t storage[80];
    uint8_t* const probe = storage + 16;
    cl_int status = CL_SUCCESS;
    cl_mem buffer = clCreateBuffer(context, CL_MEM_READ_WRITE | CL_MEM_USE_HOST_PTR, 64, probe, &status);
    if (status != CL_SUCCESS) return status;
    status = TryRoundTrips(queue, buffer, probe);
    clReleaseMemObject(buffer);
    proven = status == CL_SUCCESS;
    return status;
}

bool RunsPartialWorkGroups(cl_device_id device)
{
    cl_bool supported = CL_FALSE;
    if (clGetDeviceInfo(device, NON_UNIFORM_WORK_GROUP_SUPPORT, sizeof supported, &supported, nullptr) == CL_SUCCESS) {
        return supported != CL_FALSE;
    }
    char version[256] = {};
    clGetDeviceInfo(device, CL_DEVICE_VERSION, sizeof version - 1, version, nullptr);
    return strncmp(version, "OpenCL 2.", 9) == 0;
}

}  // namespace

cl_mem ImportMemory(cl_context context, cl_command_queue queue, const HostMemory& memory, cl_int* status)
{
    static const auto import =
        reinterpret_cast<decltype(&clImportMemoryARM)>(clGetExtensionFunctionAddress("clImportMemoryARM"));
    if (!import) {
        *status = CheckHostPointersAreShared(context, queue);
        if (*status != CL_SUCCESS) return nullptr;
        return clCreateBuffer(context, CL_MEM_READ_WRITE | CL_MEM_USE_HOST_PTR, memory.size, memory.data, status);
    }
    if (memory.fd == 0) return import(context, CL_MEM_READ_WRITE, nullptr, memory.data, memory.size, status);

    const cl_import_properties_arm properties[] = {CL_IMPORT_TYPE_ARM, CL_IMPORT_TYPE_DMA_BUF_ARM, 0};
    int fd = memory.fd;
    return import(context, CL_MEM_READ_WRITE, properties, &fd, memory.size, status);
}

cl_mem WrapIonMemory(cl_context context, const HostMemory& memory, cl_int* status)
{
    if (memory.fd == 0) {
        *status = context ? MEMORY_NOT_SHARED : CL_INVALID_CONTEXT;
        return nullptr;
    }
    cl_mem_ion_host_ptr ion{{CL_MEM_ION_HOST_PTR_QCOM, HOST_CACHE_IO_COHERENT}, memory.fd, memory.data};
    return clCreateBuffer(context, CL_MEM_USE_HOST_PTR | CL_MEM_EXT_HOST_PTR_QCOM, memory.size, &ion, status);
}

void FitWorkGroup(cl_device_id device, cl_kernel kernel, const size_t* global, size_t* local)
{
    if (RunsPartialWorkGroups(device)) return;

    // A whole row of work-items if the device allows, else its largest even share.
    size_t limit = 1;
    clGetKernelWorkGroupInfo(kernel, device, CL_KERNEL_WORK_GROUP_SIZE, sizeof limit, &limit, nullptr);
    size_t width = std::max<size_t>(std::min(global[0], limit), 1);
    while (global[0] % width != 0) --width;
    local[0] = width;
    local[1] = 1;
}

}  // namespace platform
