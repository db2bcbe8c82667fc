#pragma once

#include <memory>

#include "frcAlgorithm/common/memory/allocator.h"
#include "frcAlgorithm/common/memory/make_shared.h"
#include "frcAlgorithm/common/non_copyable.h"

// A block of memory, owned or borrowed.
class MemoryChunk : NonCopyable {
public:
    MemoryChunk() = default;
    // GetData() is null if the allocation fails.
    explicit MemoryChunk(size_t bytes) : data(MallocImpl(bytes, "MemoryChunk")), size(bytes) {}
    explicit MemoryChunk(void* borrowed) : data(borrowed), external(true) {}

    virtual ~MemoryChunk()
    {
        if (data && !external) FreeImpl(data, "~MemoryChunk");
    }

    // Null if there is no memory for the record.
    static std::shared_ptr<MemoryChunk> Create(size_t bytes) { return MakeShared<MemoryChunk>(bytes); }
    static std::shared_ptr<MemoryChunk> Wrap(void* borrowed) { return MakeShared<MemoryChunk>(borrowed); }

    virtual void Prepare() {}
    virtual void Finish() {}
    virtual void* GetData() const { return data; }
    // The dma-buf descriptor; 0 if there is none.
    virtual int GetFd() const { return GetBufferFd(data); }
    // 0 for a borrowed block.
    virtual size_t GetSize() const { return size; }
    virtual int GetDeviceAddr() const { return 0; }
    virtual void* GetHostAddr() const { return GetData(); }

private:
    void* data = nullptr;
    size_t size = 0;
    bool external = false;
};
