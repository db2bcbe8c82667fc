// The process-wide registry of the host's allocator, through which every image and work buffer is allocated.
// The C heap serves until a table is registered.
#pragma once

#include <cstddef>
#include <memory>

#include "vorlane.h"

namespace nuv {

// The object only marks the registry as in use; the state is static. For the host's thread, between graph runs.
class CMMAllocator {
public:
    // Creating the object puts the default table back. Null if it cannot be created.
    static CMMAllocator* GetSingleton();

    // Counts every call, even a refused one, and installs the table of the first.
    static int RegisterAllocator(const qka_algo_mem_allocator_v2_t* table);

    // The last one destroys the object. The table stays, so that later releases still reach the host.
    static void UnRegisterAllocator();
};

}  // namespace nuv

int IsValidAlloctor(const qka_algo_mem_allocator_v2_t* table);

// Asks the host for `size` rounded up to 64 bytes. Null, after one log line that names the cause, for size 0 and on
// any failure.
void* MallocImpl(size_t size, const char* tag, bool zero = false, const void* attr = nullptr);
void FreeImpl(void* ptr, const char* tag);

// Asks `table` for `size` bytes, not rounded, and keeps the block on the record of held blocks, as MallocImpl and
// FreeImpl do through these two. Null on any failure, with nothing held: a block for which the record has no room is
// given back at once, with a log line. That the host had no block is left to the caller to say.
void* AllocateFromTable(const qka_algo_mem_allocator_v2_t& table, uint32_t size, const char* tag, const void* attr);
void ReleaseToTable(const qka_algo_mem_allocator_v2_t& table, void* block, const char* tag);

// Whether one of `rows` rows of `width` bytes, `stride` apart from `first`, shares a byte with a held block. Bytes
// between the rows do not count. rows >= 1 and stride >= width >= 1. For the host's thread.
bool RowsMeetHeldBlock(const uint8_t* first, int rows, int width, int stride);

// Owns a block from MallocImpl and frees it under the given tag.
struct TaggedFree {
    const char* tag = nullptr;

    void operator()(void* ptr) const { FreeImpl(ptr, tag); }
};
template <class T>
using TaggedBlock = std::unique_ptr<T[], TaggedFree>;

template <class T>
TaggedBlock<T> AllocateBlock(size_t count, const char* allocationTag, const char* releaseTag)
{
    return TaggedBlock<T>(static_cast<T*>(MallocImpl(count * sizeof(T), allocationTag)), {releaseTag});
}

enum CacheSync { CACHE_SYNC_AFTER_CPU_WRITE, CACHE_SYNC_AFTER_GPU_WRITE, CACHE_SYNC_BOTH };

// Runs the host's cache operations on the block that starts at `ptr`, if it has any. For any thread.
void SyncCache(const void* ptr, int type);

// The dma-buf descriptor of the block that starts at `ptr`; 0 if it has none.
int GetBufferFd(const void* ptr);
