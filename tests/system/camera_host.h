#pragma once

#include <gtest/gtest.h>

#include "tests/support/clip.h"
#include "tests/support/host_heap.h"

constexpr Point<int> SMALL{1280, 720};
constexpr Point<int> LARGE{1920, 1080};

// Memory that ends at a page that may not be touched.
class GuardedBytes {
public:
    explicit GuardedBytes(size_t size);
    ~GuardedBytes();

    uint8_t* begin() const { return mEnd - mSize; }
    uint8_t* end() const { return mEnd; }

private:
    size_t mSize;
    uint8_t* mEnd;
};

// A camera service with awkward buffers: unaligned, ending at guard pages, the input's planes apart. It fails the test
// if the library allocates during a frame or writes into row padding.
class CameraHost {
public:
    explicit CameraHost(Point<int> frameSize);
    ~CameraHost();

    // Calls the library's copy in `library`, as a host that opens it, instead of the one in this program.
    void CallInto(void* library);
    int Init();
    int Destroy();
    // A tight NV12 frame; an empty one is the flush.
    int Feed(const Bytes& frame);
    int Flush() { return Feed({}); }

    // Of the last call.
    bool HasOutput() const;
    Bytes Output(int k) const;

    // Feeds the first frames of a clip and flushes. Returns a checksum of all the output.
    uint32_t Play(const Clip& clip, int frames = 5);

    const Point<int> size;
    HostHeap heap;
    void* handle = nullptr;
    AlgoProcessParam param{};
    decltype(&algoInit) init = algoInit;
    decltype(&algoProcess) process = algoProcess;
    decltype(&algoDestroy) destroy = algoDestroy;

private:
    bool mRunning = false;
    int mCalls = 0;
    GuardedBytes mLuma;
    GuardedBytes mChroma;
    GuardedBytes mOutputs[3];
};
