// What differs from one OpenCL driver to the next: how host memory is shared, and which work-groups are legal.
#pragma once

#include <CL/cl.h>

#include <cstddef>

namespace platform {

// Host memory to be used by the GPU in place. `fd` is its dma-buf descriptor, or 0 if it has none.
struct HostMemory {
    void* data;
    size_t size;
    int fd;
};

// The status given when the driver would work on a copy, which neither side would see the other change. It lies
// outside the ranges of OpenCL and its extensions, so that no driver's own status can be taken for it.
constexpr cl_int MEMORY_NOT_SHARED = -2000;

// Shares through the driver's import extension. Where there is none it makes a host-pointer buffer, provided
// that a trial on `queue` has shown those to be shared in both directions.
cl_mem ImportMemory(cl_context context, cl_command_queue queue, const HostMemory& memory, cl_int* status);

// Shares through the ION host-pointer extension, which takes only memory that has a descriptor. Without a context
// it fails as the driver would, whatever the memory.
cl_mem WrapIonMemory(cl_context context, const HostMemory& memory, cl_int* status);

// Leaves the two-dimensional work-group size `local` as it is where the device runs partial work-groups.
// Elsewhere replaces it with one that divides `global`.
void FitWorkGroup(cl_device_id device, cl_kernel kernel, const size_t* global, size_t* local);

}  // namespace platform
