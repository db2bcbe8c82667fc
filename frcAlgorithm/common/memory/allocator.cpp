#include "frcAlgorithm/common/memory/allocator.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <utility>

#include "frcAlgorithm/common/log.h"
#include "libc_quell/src/bounded.h"

namespace {

constexpr size_t BLOCK_GRANULE = 64;
constexpr size_t LARGEST_BLOCK = UINT32_MAX / BLOCK_GRANULE * BLOCK_GRANULE;
constexpr size_t FIRST_HELD_CAPACITY = 512;  // a stream holds 379 blocks at 1280x720 and 388 at 1920x1080

void* DefaultMalloc(uint32_t size, const char* /*tag*/, const void* /*attr*/)
{
    return malloc(size);
}

void DefaultFree(void* ptr, const char* /*tag*/, int /*flag*/)
{
    free(ptr);
}

constexpr qka_algo_mem_allocator_v2_t DEFAULT_TABLE{DefaultMalloc, DefaultFree, nullptr, nullptr};

// The table is read without the mutex: it changes only while no worker runs.
struct Registry {
    qka_algo_mem_allocator_v2_t table = DEFAULT_TABLE;
    int refCount = 0;
    std::mutex mutex;
    std::atomic<nuv::CMMAllocator*> object{nullptr};
} g_registry;

// A block that the library holds from a table, as it was asked for.
struct HeldBlock {
    uintptr_t start;
    size_t size;

    uintptr_t End() const { return start + size; }
};

// Every held block, by address. Blocks never overlap, so their ends come in the order of their starts. Changed only as
// blocks are allocated and released, never while a frame is under way, and read on the host's thread during a call.
// Plain data, so that it is still there for a host that destroys its stream from a static destructor of its own.
struct HeldBlocks {
    HeldBlock* blocks = nullptr;
    size_t count = 0;
    size_t capacity = 0;
} g_held;

HeldBlock* FirstEndingAfter(uintptr_t address)
{
    return std::partition_point(g_held.blocks, g_held.blocks + g_held.count,
                                [address](const HeldBlock& block) { return block.End() <= address; });
}

// False, with the record as it was, if it cannot grow.
bool Record(const void* block, size_t size)
{
    if (g_held.count == g_held.capacity) {
        const size_t capacity = std::max(2 * g_held.capacity, FIRST_HELD_CAPACITY);
        auto* const grown = new (std::nothrow) HeldBlock[capacity];
        if (!grown) return false;
        std::copy_n(g_held.blocks, g_held.count, grown);
        delete[] std::exchange(g_held.blocks, grown);
        g_held.capacity = capacity;
    }
    const auto start = reinterpret_cast<uintptr_t>(block);
    HeldBlock* const end = g_held.blocks + g_held.count;
    HeldBlock* const at = FirstEndingAfter(start);
    std::copy_backward(at, end, end + 1);
    *at = {start, size};
    ++g_held.count;
    return true;
}

// Keeps a block from `table` on the record and gives it, or gives it back and null if the record cannot grow.
void* Held(const qka_algo_mem_allocator_v2_t& table, void* block, size_t size, const char* tag)
{
    if (Record(block, size)) return block;
    table.free(block, tag, 0);
    return FRC_FAIL(nullptr, "no memory to keep %s on record", tag);
}

// The record is given back with its last block, so that none of it outlives the library.
void Forget(const void* block)
{
    const auto start = reinterpret_cast<uintptr_t>(block);
    HeldBlock* const end = g_held.blocks + g_held.count;
    HeldBlock* const at = FirstEndingAfter(start);
    if (at == end || at->start != start) return;
    std::copy(at + 1, end, at);
    if (--g_held.count == 0) {
        delete[] std::exchange(g_held.blocks, nullptr);
        g_held.capacity = 0;
    }
}

VorlaneBufferHandle* GetHandle(const void* ptr)
{
    if (!ptr || !g_registry.table.get_ibuf) return nullptr;
    return static_cast<VorlaneBufferHandle*>(g_registry.table.get_ibuf(const_cast<void*>(ptr)));
}

}  // namespace

namespace nuv {

CMMAllocator* CMMAllocator::GetSingleton()
{
    if (CMMAllocator* existing = g_registry.object) return existing;
    const std::lock_guard lock(g_registry.mutex);
    if (!g_registry.object) {
        auto* created = new (std::nothrow) CMMAllocator;
        if (!created) return FRC_FAIL(nullptr, " out of memory!!!");
        // A table that was registered while the object could not be created holds live blocks.
        if (g_registry.refCount <= 0) g_registry.table = DEFAULT_TABLE;
        g_registry.object = created;
    }
    return g_registry.object;
}

int CMMAllocator::RegisterAllocator(const qka_algo_mem_allocator_v2_t* table)
{
    const std::lock_guard lock(g_registry.mutex);
    if (g_registry.refCount++ != 0) {
        FRC_LOGW("allocator had registered, use previous allocator!");
        return FRC_OK;
    }
    if (const int refusal = IsValidAlloctor(table)) return refusal;
    g_registry.table = *table;
    return FRC_OK;
}

void CMMAllocator::UnRegisterAllocator()
{
    const std::lock_guard lock(g_registry.mutex);
    if (--g_registry.refCount != 0) return;
    FRC_LOGI("algo refCount is 0 now!");
    delete g_registry.object.exchange(nullptr);
}

}  // namespace nuv

int IsValidAlloctor(const qka_algo_mem_allocator_v2_t* table)
{
    if (!table || !table->malloc || !table->free) return FRC_FAIL(FRC_ERR_ARGUMENT, "memalloctor is invalid");
    if (!table->get_ibuf) FRC_LOGW("get_ibuf is nullptr, can NOT use opencl optimize\n");
    return FRC_OK;
}

void* MallocImpl(size_t size, const char* tag, bool zero, const void* attr)
{
    static constexpr int32_t DEFAULT_ATTR[] = {1, 1};
    if (size == 0) return FRC_FAIL(nullptr, "malloc size is %zu", size);

    const auto rounded = static_cast<uint32_t>((size + BLOCK_GRANULE - 1) / BLOCK_GRANULE * BLOCK_GRANULE);
    void* block = size <= LARGEST_BLOCK ? g_registry.table.malloc(rounded, tag, attr ? attr : DEFAULT_ATTR) : nullptr;
    if (!block) return FRC_FAIL(nullptr, "malloc %s size[%lu] Failed!", tag, size);
    block = Held(g_registry.table, block, rounded, tag);
    if (block && zero) memset_s(block, rounded, 0, rounded);
    return block;
}

void FreeImpl(void* ptr, const char* tag)
{
    if (ptr) {
        ReleaseToTable(g_registry.table, ptr, tag);
    } else {
        FRC_LOGI("fun[%s],line:[%d],input ptr is nullptr!\n", __func__, __LINE__);
    }
}

void* AllocateFromTable(const qka_algo_mem_allocator_v2_t& table, uint32_t size, const char* tag, const void* attr)
{
    void* const block = table.malloc(size, tag, attr);
    return block ? Held(table, block, size, tag) : nullptr;
}

void ReleaseToTable(const qka_algo_mem_allocator_v2_t& table, void* block, const char* tag)
{
    Forget(block);
    table.free(block, tag, 0);
}

bool RowsMeetHeldBlock(const uint8_t* first, int rows, int width, int stride)
{
    const auto start = reinterpret_cast<uintptr_t>(first);
    const auto pitch = static_cast<uintptr_t>(stride);
    const uintptr_t end = start + (rows - 1) * pitch + width;
    const HeldBlock* const last = g_held.blocks + g_held.count;
    for (const HeldBlock* block = FirstEndingAfter(start); block != last && block->start < end; ++block) {
        // The block's first byte in the span, and the end of its part in it, from `first`. That byte lies in a row or
        // in the gap before the next row.
        const uintptr_t from = std::max(block->start, start) - start;
        const uintptr_t to = std::min(block->End(), end) - start;
        if (from % pitch < static_cast<uintptr_t>(width) || (from / pitch + 1) * pitch < to) return true;
    }
    return false;
}

void SyncCache(const void* ptr, int type)
{
    VorlaneBufferHandle* handle = GetHandle(ptr);
    if (!handle) return;
    const bool cpuWrote = type == CACHE_SYNC_AFTER_CPU_WRITE || type == CACHE_SYNC_BOTH;
    const bool gpuWrote = type == CACHE_SYNC_AFTER_GPU_WRITE || type == CACHE_SYNC_BOTH;
    if (cpuWrote && handle->syncAfterWrite) handle->syncAfterWrite(handle);
    if (gpuWrote && handle->syncBeforeRead) handle->syncBeforeRead(handle);
}

int GetBufferFd(const void* ptr)
{
    VorlaneBufferHandle* handle = GetHandle(ptr);
    return handle && handle->getFd ? handle->getFd(handle) : 0;
}
