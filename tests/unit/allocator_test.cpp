#include "frcAlgorithm/common/memory/allocator.h"

#include <gmock/gmock.h>

#include "frcAlgorithm/nuv/source/buffer.h"
#include "tests/support/host_heap.h"
#include "tests/support/log_capture.h"

using nuv::CMMAllocator;
using testing::ElementsAre;
using testing::HasSubstr;

TEST(Allocator, RoundsUpTo64BytesAndZeroesOnRequest)
{
    RegisteredHeap heap;
    for (const auto& [asked, given] : {std::pair{1, 64}, {64, 64}, {65, 128}}) {
        auto* block = static_cast<uint8_t*>(MallocImpl(asked, "tag", true));
        EXPECT_EQ(heap.Find(block).tag, "tag");
        EXPECT_EQ(heap.bytesHeld, size_t(given));
        EXPECT_EQ(std::count(block, block + given, 0), given);
        FreeImpl(block, "tag");
    }
}

TEST(Allocator, SizesThatTheHostCannotTakeNeverReachIt)
{
    const RegisteredHeap heap;
    const LogCapture log;
    for (const size_t size : {size_t{0}, size_t{4294967233}, (size_t{1} << 32) + 64, SIZE_MAX}) {
        EXPECT_EQ(MallocImpl(size, "big"), nullptr);
    }
    FreeImpl(nullptr, "none");
    EXPECT_EQ(heap.calls, 0);
    EXPECT_THAT(log.Complaints(), HasSubstr("malloc size is 0"));
    EXPECT_THAT(log.Complaints(), HasSubstr("malloc big size[4294967233] Failed!"));
}

TEST(Allocator, OnlyTheFirstRegistrationCountsEvenIfItWasRefused)
{
    HostHeap heap;
    const LogCapture log;
    auto broken = heap.table;
    broken.free = nullptr;
    CMMAllocator::GetSingleton();
    EXPECT_EQ(CMMAllocator::RegisterAllocator(&broken), -998);
    EXPECT_EQ(CMMAllocator::RegisterAllocator(&heap.table), 0);
    EXPECT_THAT(log.Complaints(), HasSubstr("allocator had registered"));
    FreeImpl(MallocImpl(1, "a"), "a");
    EXPECT_EQ(heap.calls, 0);

    CMMAllocator::UnRegisterAllocator();
    CMMAllocator::UnRegisterAllocator();
    CMMAllocator::GetSingleton();
    EXPECT_EQ(CMMAllocator::RegisterAllocator(&heap.table), 0);
    void* block = MallocImpl(1, "b");
    CMMAllocator::UnRegisterAllocator();
    FreeImpl(block, "after the end");
    EXPECT_EQ(heap.lastFreeTag, "after the end");
    CMMAllocator::GetSingleton();
}

TEST(Allocator, SyncCacheRunsTheWriteSideBeforeTheReadSide)
{
    RegisteredHeap heap;
    std::string operations;
    heap.onSync = [&](auto&, HostHeap::Sync sync) { operations += sync == HostHeap::AFTER_WRITE ? 'w' : 'r'; };
    const auto block = AllocateBlock<char>(1, "a", "a");
    for (const int type : {0, 1, 2, 3}) {
        SyncCache(block.get(), type);
        operations += ',';
    }
    EXPECT_EQ(operations, "w,r,wr,,");
}

TEST(Buffer, APartKeepsItsAlignedParentsMemoryAlive)
{
    RegisteredHeap heap;
    auto parent = std::make_unique<nuv::Buffer>(100, 32);
    EXPECT_EQ(parent->GetDeviceAddr(), 16);
    {
        const nuv::Buffer part(*parent, 10, 0);
        parent.reset();
        EXPECT_EQ(part.GetSize(), 90u);
        EXPECT_EQ(part.GetHostAddr(), static_cast<char*>(part.GetData()) + 26);
        EXPECT_EQ(heap.bytesHeld, 192u);
    }
    EXPECT_EQ(heap.lastFreeTag, "~MemoryChunk");

    heap.failAt = heap.calls + 1;
    const LogCapture quiet;
    EXPECT_EQ(nuv::Buffer(100, 32).GetHostAddr(), nullptr);
}
