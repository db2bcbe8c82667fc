/*
 * Wraps host memory in ranges that can be handed to OpenCL. A Buffer shares its chunk with the
 * parts made from it and adds its own offset and size. Convert turns a range into a CLAddr, which
 * then owns the memory object. The free functions at the end combine these steps and report
 * failures for their caller.
 */
#include "frcAlgorithm/nuv/source/buffer.h"

#include <cstdint>

#include "frcAlgorithm/nuv/source/opencl_runtime.h"
#include "platform/gpu_driver.h"

void CLAddr::Release()
{
    if (mem) clReleaseMemObject(mem);
    // Cleared so that a second call, such as the destructor's, releases nothing twice.
    mem = nullptr;
    offset = 0;
    host = nullptr;
}

namespace nuv {

// The extra alignment - 1 bytes leave room for Align to move the start up and still have `bytes`
// after it.
Buffer::Buffer(size_t bytes, unsigned alignment) : chunk(MemoryChunk::Create(bytes + alignment - 1)), size(bytes)
{
    Align(alignment);
}

Buffer::Buffer(void* host) : chunk(MemoryChunk::Wrap(host)) {}

Buffer::Buffer(const Buffer& parent, unsigned start, unsigned bytes) : chunk(parent.chunk)
{
    if (!HasData()) return;
    // A Buffer that borrows host memory has size 0, so a part of it must state its length, as
    // ShareWithGpu does.
    size = bytes != 0 ? bytes : parent.size - start;
    offset = parent.offset + static_cast<int>(start);
}

void Buffer::Prepare()
{
    if (HasData()) chunk->Prepare();
}

void Buffer::Finish()
{
    if (HasData()) chunk->Finish();
}

void* Buffer::GetHostAddr() const
{
    return HasData() ? static_cast<uint8_t*>(chunk->GetHostAddr()) + offset : nullptr;
}

void* Buffer::Align(unsigned alignment)
{
    void* const before = Buffer::GetHostAddr();
    // Negating and masking gives the distance to the next multiple: an address ending in 0x10 with
    // alignment 64 moves by 48, and an aligned or null one by 0.
    offset += static_cast<int>(-reinterpret_cast<uintptr_t>(before) & (alignment - 1));
    return before;
}

cl_int Buffer::Convert(CLAddr* out) const
{
    const platform::HostMemory memory{GetData(), size, GetFd()};
    const OpenCL& gpu = *OpenCL::GetInstance();
    if (gpu.nonQualcomm && memory.fd == 0) FRC_LOGI("get FD Failed, buffer is NOT Alloc from GraphicBuffer\n");

    cl_int status = CL_SUCCESS;
    cl_mem mem = gpu.nonQualcomm ? platform::ImportMemory(gpu.context, gpu.commandQueue, memory, &status)
                                 : platform::WrapIonMemory(gpu.context, memory, &status);
    if (status == platform::MEMORY_NOT_SHARED && memory.data) {
        FRC_LOGE("the GPU driver would work on a copy of this buffer; it must be shared with the host\n");
    }
    if (status != CL_SUCCESS) {
        return FRC_FAIL(status, "[NUV]Buffer(size=%zu, offset=%d) convert to CLAddr fail! status=%d\n", size, offset,
                        status);
    }
    // Drops the object `out` held before, which would otherwise leak when `mem` is overwritten.
    out->Release();
    out->mem = mem;
    out->offset = offset;
    out->host = memory.data;
    return CL_SUCCESS;
}

}  // namespace nuv

int CheckAllocated(const void* memory, Caller caller)
{
    if (memory) return FRC_OK;
    return FRC_FAIL_FOR(caller, FRC_ERR_MEMORY, "%s:%d allocating memory returns error!", caller.function, caller.line);
}

int CreateOwnedBuffer(size_t size, std::shared_ptr<nuv::Buffer>& out, Caller caller)
{
    out = MakeShared<nuv::Buffer>(size, 1);
    // Either the Buffer itself or the memory behind it may be absent, and both count as failure.
    return CheckAllocated(out ? out->GetData() : nullptr, caller);
}

int ShareWithGpu(void* block, size_t size, CLAddr& out, Caller caller)
{
    const nuv::Buffer whole(block);
    if (nuv::Buffer(whole, 0, static_cast<unsigned>(size)).Convert(&out) == CL_SUCCESS) return FRC_OK;
    return FRC_FAIL_FOR(caller, FRC_ERR_MEMORY, "%s:%d convert cl memory returns error!", caller.function, caller.line);
}
