#include "frcAlgorithm/common/memory/allocator.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>

#include "frcAlgorithm/common/log.h"
#include "libc_quell/src/bounded.h"

namespace {

constexpr size_t BLOCK_GRANULE = 64;
constexpr size_t LARGEST_BLOCK = UINT32_MAX / BLOCK_GRANULE * BLOCK_GRANULE;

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
    if (zero) memset_s(block, rounded, 0, rounded);
    return block;
}

void FreeImpl(void* ptr, const char* tag)
{
    if (ptr) {
        g_registry.table.free(ptr, tag, 0);
    } else {
        FRC_LOGI("fun[%s],line:[%d],input ptr is nullptr!\n", __func__, __LINE__);
    }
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
