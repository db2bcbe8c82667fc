/*
 * Serves the library's allocations as its host would, and checks what is done with the blocks. The
 * functions in `table` get no pointer to the heap, so they reach it through g_current, which the
 * constructor sets and the destructor clears. A live block is found in mBlocks by its data
 * address. Unless the test placed it, it lies between two guards, poisoned while the block lives
 * and compared with their pattern when it is freed.
 */
#include "tests/support/host_heap.h"

#include <gtest/gtest.h>
#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cstring>

#include "frcAlgorithm/common/memory/allocator.h"
#include "tests/support/failing_new.h"

namespace {

// Storage is aligned to 32 and the data begins 48 bytes in, so its address is a multiple of 16 but
// not of 32.
constexpr size_t GUARD = 48;
constexpr uint8_t GUARD_BYTE = 0xE7;

HostHeap* g_current = nullptr;

// The handle is a block's first member.
const HostHeap::Block& BlockOf(void* handle)
{
    return *static_cast<HostHeap::Block*>(handle);
}

int GetFd(void* handle)
{
    return g_current->hasDescriptors ? BlockOf(handle).number : 0;
}

template <HostHeap::Sync DIRECTION>
int Synchronise(void* handle)
{
    if (g_current->onSync) g_current->onSync(BlockOf(handle), DIRECTION);
    return 0;
}

void* GetHandle(void* data)
{
    return const_cast<VorlaneBufferHandle*>(&g_current->Find(data).handle);
}

}  // namespace

HostHeap::HostHeap() : table{Allocate, Free, GetHandle, nullptr}
{
    g_current = this;
}

HostHeap::~HostHeap()
{
    EXPECT_EQ(mBlocks.size(), 0u) << "blocks were not freed";
    for (const auto& [size, storage] : mSpareStorage) free(storage);
    g_current = nullptr;
}

HostHeap& HostHeap::Current()
{
    return *g_current;
}

// The reference outlives the lock: a map's nodes stay in place when others come and go, so it
// holds until this block is freed. For a foreign pointer at() throws.
const HostHeap::Block& HostHeap::Find(const void* data)
{
    const std::lock_guard lock(mMutex);
    return mBlocks.at(data);
}

// The number must be that of a live block.
const HostHeap::Block& HostHeap::FindByNumber(int number)
{
    const std::lock_guard lock(mMutex);
    return std::find_if(mBlocks.begin(), mBlocks.end(), [&](auto& b) { return b.second.number == number; })->second;
}

const HostHeap::Block* HostHeap::FindOnly(const std::string& tag, uint32_t size)
{
    const std::lock_guard lock(mMutex);
    const Block* found = nullptr;
    for (const auto& [data, block] : mBlocks) {
        if (block.tag != tag || block.size != size) continue;
        if (found) return nullptr;
        found = &block;
    }
    return found;
}

void* HostHeap::Allocate(uint32_t size, const char* tag, const void* /*attr*/)
{
    // The map and the tags allocate with operator new. Unpaused, they would use up a failure that
    // is meant for the library.
    const NewFailuresPaused paused;
    HostHeap& heap = *g_current;
    const std::lock_guard lock(heap.mMutex);
    // A failed allocation uses up its number too: with failAt 3 the third returns null and the
    // next is number 4. The count starts at 1, so failAt 0 fails none.
    if (++heap.calls == heap.failAt) return nullptr;
    uint8_t* const placed = heap.place ? heap.place(tag, size) : nullptr;
    uint8_t* const data = placed ? placed : heap.GuardedStorage(size);
    if (!data) return nullptr;
    if (heap.failAt == 0) memset(data, heap.dirt, size);  // tests of failing start-ups read no block
    heap.mBlocks[data] = {{{}, GetFd, Synchronise<BEFORE_READ>, Synchronise<AFTER_WRITE>},
                          data,
                          size,
                          heap.calls,
                          tag,
                          placed != nullptr};
    heap.bytesHeld += size;
    heap.peak = std::max(heap.peak, heap.bytesHeld);
    return data;
}

void HostHeap::Free(void* data, const char* tag, int /*flag*/)
{
    const NewFailuresPaused paused;
    HostHeap& heap = *g_current;
    // A copy, since the entry is erased before ReleaseGuarded needs it. Find takes the mutex
    // itself, so it must come before the lock below; onFree also runs unlocked and may call Find.
    const Block block = heap.Find(data);
    if (heap.onFree) heap.onFree(block);
    const std::lock_guard lock(heap.mMutex);
    heap.mBlocks.erase(data);
    heap.bytesHeld -= block.size;
    heap.lastFreeTag = tag;
    // Placed memory is the test's own, so it has no guards to check and is not freed here.
    if (!block.placed) heap.ReleaseGuarded(static_cast<uint8_t*>(data), block);
}

// These two under the mutex.
uint8_t* HostHeap::GuardedStorage(uint32_t size)
{
    // Takes a spare of exactly this size out of the map, or an empty node if there is none.
    auto spare = mSpareStorage.extract(size);
    void* storage = spare ? spare.mapped() : nullptr;
    if (!storage && posix_memalign(&storage, 32, size + 2 * GUARD) != 0) return nullptr;
    uint8_t* const data = static_cast<uint8_t*>(storage) + GUARD;
    // The second guard begins right after the last byte, whatever the size. The pattern is written
    // before the poisoning, because the sanitizer would report a write to a poisoned guard; a
    // spare's guards were unpoisoned at its release.
    for (uint8_t* guard : {data - GUARD, data + size}) {
        memset(guard, GUARD_BYTE, GUARD);
        ASAN_POISON_MEMORY_REGION(guard, GUARD);
    }
    return data;
}

void HostHeap::ReleaseGuarded(uint8_t* data, const Block& block)
{
    for (uint8_t* guard : {data - GUARD, data + block.size}) {
        // Unpoisoned first, because the count reads the guard. The pattern shows writes by code
        // that the sanitizer does not instrument.
        ASAN_UNPOISON_MEMORY_REGION(guard, GUARD);
        EXPECT_EQ(std::count(guard, guard + GUARD, GUARD_BYTE), int{GUARD}) << "wrote outside block " << block.number;
    }
    // The storage begins GUARD bytes before the data, and that is the address free needs. While
    // failAt is set it is kept for the next block of that size.
    if (failAt == 0) return free(data - GUARD);
    mSpareStorage.emplace(block.size, data - GUARD);
}

RegisteredHeap::RegisteredHeap()
{
    nuv::CMMAllocator::GetSingleton();
    EXPECT_EQ(nuv::CMMAllocator::RegisterAllocator(&table), FRC_OK);
}

RegisteredHeap::~RegisteredHeap()
{
    nuv::CMMAllocator::UnRegisterAllocator();
    nuv::CMMAllocator::GetSingleton();  // back to the C heap
}
