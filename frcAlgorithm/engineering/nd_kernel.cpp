/*
 * Turns a kernel name and its work ranges into launches on one command queue, shared through the
 * OpenCL singleton. NDKernelSet must succeed first; each commit then binds its arguments by
 * position and ends in Enqueue, which returns once the work is flushed. Results may be read only
 * after a wait, and WaitForGpu and DrainGpu wait for the whole queue, not for one kernel.
 */
#include "frcAlgorithm/engineering/nd_kernel.h"

#include "frcAlgorithm/nuv/source/opencl_runtime.h"
#include "platform/gpu_driver.h"

NDKernel::~NDKernel()
{
    if (kernel) clReleaseKernel(kernel);
}

cl_int NDKernel::NDKernelSet(const char* name, const NDRange& global, const NDRange& local)
{
    globalRange = global;
    localRange = local;
    FRC_LOGI("name is %s\n", name);
    const OpenCL& gpu = *OpenCL::GetInstance();
    kernel = clCreateKernel(gpu.program, name, &status);
    if (status != CL_SUCCESS) return FRC_FAIL(status, "clCreateKernel %s is error,%d\n", name, status);
    // Needs the created kernel, so it comes last; Enqueue passes on the sizes that this leaves in
    // localRange.
    platform::FitWorkGroup(gpu.device, kernel, globalRange.sizes, localRange.sizes);
    return CL_SUCCESS;
}

void NDKernel::setKernelArg(cl_uint& index, cl_int& argStatus, size_t size, const void* value) const
{
    const cl_int result = clSetKernelArg(kernel, index++, size, value);
    // Written only on failure, so a later argument that succeeds does not hide an earlier error.
    if (result != CL_SUCCESS) argStatus = FRC_FAIL(result, "[%d] setKernelArg T arg status is :%d\n", __LINE__, result);
}

void NDKernel::setKernelArg(cl_uint& index, cl_int& argStatus, const PlaneArgs& args) const
{
    setKernelArg(index, argStatus, args.plane.mem);
    setKernelArg(index, argStatus, args.plane.offset);
    setKernelArg(index, argStatus, args.pitch);
}

cl_int NDKernel::Enqueue() const
{
    cl_command_queue queue = OpenCL::GetInstance()->commandQueue;
    const auto enqueue = [&](const size_t* local) {
        return clEnqueueNDRangeKernel(queue, kernel, globalRange.dims, nullptr, globalRange.sizes, local, 0, nullptr,
                                      nullptr);
    };
    cl_int result = enqueue(localRange.sizes);
    // A device that runs partial work-groups may still refuse them to a program compiled as OpenCL C 1.2.
    if (result == CL_INVALID_WORK_GROUP_SIZE) result = enqueue(nullptr);
    // Without the flush the driver could hold the commands back until something waits for them.
    if (result == CL_SUCCESS) return clFlush(queue);
    return FRC_FAIL_FOR(Caller("commit"), result, "clEnqueueNDRangeKernel is failed!,commit_status:%d\n", result);
}

int WaitForGpu(Caller caller)
{
    const cl_int result = clFinish(OpenCL::GetInstance()->commandQueue);
    if (result == CL_SUCCESS) return FRC_OK;
    return FRC_FAIL_FOR(caller, FRC_ERR_GPU_COMMIT, "%s finish OpenCL fail! return %d", caller.function, result);
}

void DrainGpu()
{
    if (WaitForGpu() == FRC_OK) return;
    cl_event marker = nullptr;
    // With an empty wait list the marker completes after everything queued before it, so its event
    // stands in for clFinish.
    if (clEnqueueMarkerWithWaitList(OpenCL::GetInstance()->commandQueue, 0, nullptr, &marker) != CL_SUCCESS) return;
    clWaitForEvents(1, &marker);
    clReleaseEvent(marker);
}
