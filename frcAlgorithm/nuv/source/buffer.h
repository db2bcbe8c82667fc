#pragma once

#include <CL/cl.h>

#include <memory>

#include "frcAlgorithm/common/log.h"
#include "frcAlgorithm/nuv/source/memory_chunk.h"

// Host memory as the GPU knows it. Owns the memory object, and must not outlive the memory.
struct CLAddr : NonCopyable {
    ~CLAddr() { Release(); }
    void Release();

    cl_mem mem = nullptr;
    int offset = 0;
    void* host = nullptr;  // the start of the block, without the offset
};

namespace nuv {

// A byte range of a chunk, which lives as long as any buffer over it. For the host's thread only.
class Buffer {
public:
    // Owns its memory; GetData() is null if there was none. `alignment` is a power of two.
    Buffer(size_t bytes, unsigned alignment);
    // Borrows memory of unknown size, to serve as a parent.
    explicit Buffer(void* host);
    // A part of `parent`; 0 bytes means all that follows `start`.
    Buffer(const Buffer& parent, unsigned start, unsigned bytes);
    virtual ~Buffer() = default;

    virtual void Prepare();
    virtual void Finish();
    // The start of the chunk.
    virtual void* GetData() const { return chunk ? chunk->GetData() : nullptr; }
    virtual int GetFd() const { return HasData() ? chunk->GetFd() : 0; }
    virtual size_t GetSize() const { return size; }
    // The start of the range.
    virtual void* GetHostAddr() const;
    virtual int GetDeviceAddr() const { return HasData() ? chunk->GetDeviceAddr() + offset : 0; }

    // Moves the range up to the next multiple of `alignment` and returns where it started before.
    void* Align(unsigned alignment);

    // Makes an OpenCL memory object over the same memory, never over a copy. `out` changes only on success.
    cl_int Convert(CLAddr* out) const;

private:
    bool HasData() const { return chunk && chunk->GetData(); }

    std::shared_ptr<MemoryChunk> chunk;
    size_t size = 0;
    int offset = 0;
};

}  // namespace nuv

// The steps that give the engine its GPU-visible memory. Each logs a failure for `caller` and then gives
// FRC_ERR_MEMORY.
int CheckAllocated(const void* memory, Caller caller);
int CreateOwnedBuffer(size_t size, std::shared_ptr<nuv::Buffer>& out, Caller caller);
int ShareWithGpu(void* block, size_t size, CLAddr& out, Caller caller);
