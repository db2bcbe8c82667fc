#pragma once

#include <CL/cl.h>

#include "frcAlgorithm/common/log.h"
#include "frcAlgorithm/common/non_copyable.h"
#include "frcAlgorithm/nuv/source/buffer.h"

struct NDRange {
    NDRange() = default;
    NDRange(int x, int y) : dims(x == 0 ? 0 : y == 0 ? 1 : 2), sizes{static_cast<size_t>(x), static_cast<size_t>(y), 0}
    {}

    size_t dims = 0;
    size_t sizes[3] = {};
};

// Three kernel arguments in a row: a memory object, the offset into it and its row pitch, both in bytes.
struct PlaneArgs {
    const CLAddr& plane;
    int pitch;
};

// A kernel with its work ranges. One thread at a time may launch it.
struct NDKernel : NonCopyable {
    ~NDKernel();

    // Creates the kernel from the runtime's program. The platform may put another work-group size in place of `local`.
    cl_int NDKernelSet(const char* name, const NDRange& global, const NDRange& local);

    // Sets all arguments, enqueues the kernel on the shared queue and flushes, without waiting.
    template <class... Args>
    cl_int commit(const Args&... args) const
    {
        if (!kernel) return CL_INVALID_KERNEL;
        cl_uint index = 0;
        cl_int argStatus = CL_SUCCESS;
        (setKernelArg(index, argStatus, args), ...);
        if (argStatus != CL_SUCCESS) return FRC_FAIL(argStatus, "setKernelArg is failed! status is %d\n", argStatus);
        return Enqueue();
    }

    cl_int status = CL_SUCCESS;  // of the kernel's creation
    cl_kernel kernel = nullptr;
    NDRange globalRange;
    NDRange localRange;

private:
    // Each advances `index` and leaves a failure in `argStatus`.
    void setKernelArg(cl_uint& index, cl_int& argStatus, size_t size, const void* value) const;
    void setKernelArg(cl_uint& index, cl_int& argStatus, const PlaneArgs& args) const;
    template <class T>
    void setKernelArg(cl_uint& index, cl_int& argStatus, const T& value) const
    {
        setKernelArg(index, argStatus, sizeof(T), &value);  // NOLINT(bugprone-sizeof-expression): a cl_mem is a pointer
    }

    cl_int Enqueue() const;
};

// Waits for all that is on the shared queue: FRC_OK, or FRC_ERR_GPU_COMMIT after a log line for `caller`.
int WaitForGpu(Caller caller = {});

// Waits before memory is reused or freed, and so tries a second way if the first fails.
void DrainGpu();
