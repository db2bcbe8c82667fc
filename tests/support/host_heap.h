#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "vorlane.h"

// A strict host's allocator; one at a time. Its blocks are dirty, aligned to 16 bytes and no more, and lie
// between guards. A damaged guard, a foreign pointer and a block left at the end each fail the test.
class HostHeap {
public:
    struct Block {
        VorlaneBufferHandle handle;
        void* data;
        uint32_t size;
        int number;  // of the allocation, from 1; also its descriptor
        std::string tag;
        bool placed;
    };
    enum Sync { AFTER_WRITE, BEFORE_READ };

    HostHeap();
    ~HostHeap();

    static HostHeap& Current();
    const Block& Find(const void* data);
    const Block& FindByNumber(int number);
    // The live block that is the only one with that tag and size; null if there is none or more than one.
    const Block* FindOnly(const std::string& tag, uint32_t size);

    qka_algo_mem_allocator_v2_t table;
    uint8_t dirt = 0xA5;
    bool hasDescriptors = false;
    int failAt = 0;                                  // the number of the allocation that fails
    std::function<void(const Block&, Sync)> onSync;  // called on any thread
    std::function<void(const Block&)> onFree;
    // Where a block is laid in the test's own memory, without guards; null for the heap's own storage.
    std::function<uint8_t*(const std::string& tag, uint32_t size)> place;

    int calls = 0;
    size_t bytesHeld = 0;
    size_t peak = 0;
    std::string lastFreeTag;

private:
    static void* Allocate(uint32_t size, const char* tag, const void* attr);
    static void Free(void* data, const char* tag, int flag);
    uint8_t* GuardedStorage(uint32_t size);
    void ReleaseGuarded(uint8_t* data, const Block& block);

    std::mutex mMutex;
    std::map<const void*, Block> mBlocks;
    std::multimap<uint32_t, void*> mSpareStorage;  // by size; spares thousands of failing start-ups the page faults
};

// A HostHeap that is the library's allocator while it lives.
struct RegisteredHeap : HostHeap {
    RegisteredHeap();
    ~RegisteredHeap();
};
