/*
 * Checks the allocation functions and nuv::Buffer against a host heap that counts calls and held
 * bytes. MallocImpl rounds a size up, asks the registered table for the block and puts it on
 * record. RowsMeetHeldBlock searches that record, and FreeImpl takes the block off it and returns
 * it to the host. Registration is state of the whole process, so the order of registering,
 * allocating and unregistering matters.
 */
#include "frcAlgorithm/common/memory/allocator.h"

#include <gmock/gmock.h>

#include "frcAlgorithm/nuv/source/buffer.h"
#include "tests/support/failing_new.h"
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
        // Exact equality also shows that the block of the round before was given back.
        EXPECT_EQ(heap.bytesHeld, size_t(given));
        EXPECT_EQ(std::count(block, block + given, 0), given);
        FreeImpl(block, "tag");
    }
}

TEST(Allocator, SizesThatTheHostCannotTakeNeverReachIt)
{
    const RegisteredHeap heap;
    const LogCapture log;
    // 4294967233 is the smallest size that rounds up to 2^32, one more than 32 bits can hold. The
    // next would turn into 64 if cut to 32 bits, and SIZE_MAX would wrap round to 0 when rounded
    // up.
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
    // The call reports success but changes nothing: the refused table has used up the one
    // registration, so the allocation below reaches no heap at all.
    EXPECT_EQ(CMMAllocator::RegisterAllocator(&heap.table), 0);
    EXPECT_THAT(log.Complaints(), HasSubstr("allocator had registered"));
    FreeImpl(MallocImpl(1, "a"), "a");
    EXPECT_EQ(heap.calls, 0);

    CMMAllocator::UnRegisterAllocator();
    // Unregistering twice is allowed, and a new registration works afterwards.
    CMMAllocator::UnRegisterAllocator();
    CMMAllocator::GetSingleton();
    EXPECT_EQ(CMMAllocator::RegisterAllocator(&heap.table), 0);
    void* block = MallocImpl(1, "b");
    CMMAllocator::UnRegisterAllocator();
    // A block may outlive the registration: its release still reaches the heap that it came from.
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
    // Type 0 syncs after a write, 1 is the read side, 2 does both in that order, and 3 does
    // nothing.
    EXPECT_EQ(operations, "w,r,wr,,");
}

TEST(Buffer, APartKeepsItsAlignedParentsMemoryAlive)
{
    RegisteredHeap heap;
    auto parent = std::make_unique<nuv::Buffer>(100, 32);
    // The aligned start lies 16 bytes into the block. The part adds its own offset of 10, hence
    // the 26 below.
    EXPECT_EQ(parent->GetDeviceAddr(), 16);
    {
        const nuv::Buffer part(*parent, 10, 0);
        parent.reset();
        EXPECT_EQ(part.GetSize(), 90u);
        EXPECT_EQ(part.GetHostAddr(), static_cast<char*>(part.GetData()) + 26);
        // 100 bytes with room to align to 32, rounded up to a multiple of 64. All of it stays held
        // for the part, though the parent is gone.
        EXPECT_EQ(heap.bytesHeld, 192u);
    }
    EXPECT_EQ(heap.lastFreeTag, "~MemoryChunk");

    heap.failAt = heap.calls + 1;
    const LogCapture quiet;
    // A failed allocation must give null itself, not null moved on by an offset.
    EXPECT_EQ(nuv::Buffer(100, 32).GetHostAddr(), nullptr);
}

// Only the first `width` bytes of a row count, and a block counts as the host was asked for it: 64 bytes from
// MallocImpl here, 10 as they are from AllocateFromTable. Every place named lies in the block or in its guards.
TEST(Allocator, RowsMeetAHeldBlockOnlyWhereTheirBytesDo)
{
    RegisteredHeap heap;
    struct Rows {
        int first;  // from the block's start
        int rows;
        int width;
        int stride;
        bool meet;
    };
    // The block takes bytes 0 to 63. Two rows of 8 from -8 with stride 72 cover -8 to -1 and 64 to
    // 71 and miss it. Width 9 touches byte 0, and stride 71 brings the second row to byte 63.
    // Three rows from -36 with stride 12 end at -5, although their strides add up to 0.
    const Rows cases[] = {
        {-40, 1, 40, 40, false}, {-40, 1, 41, 41, true}, {63, 1, 40, 40, true}, {64, 1, 40, 40, false},
        {-8, 2, 8, 72, false},   {-8, 2, 9, 72, true},   {-8, 2, 8, 71, true},  {-36, 3, 8, 12, false},
        {-10, 2, 8, 12, true},  // the block starts between the rows and goes on into the second
        {64, 2, 8, 20, false},
    };
    auto* const block = static_cast<uint8_t*>(MallocImpl(1, "rows"));
    for (const Rows& row : cases) {
        EXPECT_EQ(RowsMeetHeldBlock(block + row.first, row.rows, row.width, row.stride), row.meet)
            << row.first << " " << row.rows << "x" << row.width << " by " << row.stride;
    }
    FreeImpl(block, "rows");
    EXPECT_FALSE(RowsMeetHeldBlock(block, 1, 64, 64)) << "after its release";

    auto* const exact = static_cast<uint8_t*>(AllocateFromTable(heap.table, 10, "exact", nullptr));
    EXPECT_TRUE(RowsMeetHeldBlock(exact + 9, 1, 1, 1));
    EXPECT_FALSE(RowsMeetHeldBlock(exact + 10, 1, 1, 1));
    ReleaseToTable(heap.table, exact, "exact");
    EXPECT_EQ(heap.lastFreeTag, "exact");
}

// More blocks than the record first has room for, held and released out of their order in memory.
TEST(Allocator, EveryHeldBlockIsSeenToItsLastByteUntilItIsReleased)
{
    RegisteredHeap heap;
    std::vector<std::pair<uint8_t*, int>> blocks;
    for (int n = 0; n < 600; ++n) {
        // Sizes run from 64 to 448, so a record that mixed up its entries would report a wrong
        // end.
        const int size = 64 * (1 + n % 7);
        blocks.emplace_back(static_cast<uint8_t*>(MallocImpl(size, "many")), size);
    }
    const auto expectSeen = [](const std::pair<uint8_t*, int>& block, bool seen) {
        const auto& [data, size] = block;
        EXPECT_EQ(RowsMeetHeldBlock(data, 1, 1, 1) && RowsMeetHeldBlock(data + size - 1, 1, 1, 1), seen) << size;
        EXPECT_FALSE(RowsMeetHeldBlock(data - 1, 1, 1, 1) || RowsMeetHeldBlock(data + size, 1, 1, 1)) << size;
    };
    for (const auto& block : blocks) expectSeen(block, true);
    // Releasing every other block leaves gaps all through the record, and the survivors must still
    // be found.
    for (size_t n = 0; n < blocks.size(); n += 2) FreeImpl(blocks[n].first, "many");
    for (size_t n = 0; n < blocks.size(); ++n) expectSeen(blocks[n], n % 2 == 1);
    for (size_t n = 1; n < blocks.size(); n += 2) FreeImpl(blocks[n].first, "many");
}

// A block that the check could not see is not kept. The record is full when it cannot grow, and every block that it
// held then is still seen.
TEST(Allocator, ABlockThatCannotBeRecordedIsGivenBackToTheHost)
{
    RegisteredHeap heap;
    const LogCapture log;
    constexpr size_t MOST = 4096;
    std::vector<void*> blocks;
    // Reserved up front, because push_back runs while the next new is set to fail.
    blocks.reserve(MOST);
    blocks.push_back(MallocImpl(64, "kept"));  // the record has room from now on
    while (blocks.size() < MOST) {
        // Set again each time round, since an allocation calls new only when the record has to
        // grow.
        FailNthNew(1);
        void* const block = MallocImpl(64, "kept");
        if (!block) break;
        blocks.push_back(block);
    }
    FailNthNew(0);
    ASSERT_LT(blocks.size(), MOST) << "the record never grew";
    // The extra call is the block that could not be recorded. The host did hand it out, and the
    // held bytes show that it got it back.
    EXPECT_EQ(heap.calls, int(blocks.size()) + 1);
    EXPECT_EQ(heap.bytesHeld, 64 * blocks.size());
    const std::string complaints = log.Complaints();
    EXPECT_THAT(complaints, HasSubstr("no memory to keep kept on record"));
    EXPECT_EQ(std::count(complaints.begin(), complaints.end(), '\n'), 1) << "one line for one failure";
    const auto seen = [&blocks] {
        return size_t(std::count_if(blocks.begin(), blocks.end(), [](void* block) {
            return RowsMeetHeldBlock(static_cast<uint8_t*>(block), 1, 64, 64);
        }));
    };
    EXPECT_EQ(seen(), blocks.size()) << "of the blocks held before the failure";

    // The failure is not lasting: once memory is there again, the record grows and takes new
    // blocks.
    blocks.push_back(MallocImpl(64, "kept"));
    EXPECT_EQ(seen(), blocks.size());
    for (void* block : blocks) FreeImpl(block, "kept");
}
