/*
 * Plays the camera service: it lends the library input and output memory, calls it, and checks
 * what it wrote. Feed copies the frame into the guarded planes, fills the outputs with one fixed
 * byte and calls `process`. HasOutput and Output then compare with that byte, so they describe the
 * latest call and must be used before the next.
 */
#include "tests/system/camera_host.h"

#include <dlfcn.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t PAGE = 65536;  // a multiple of every page size
constexpr uint8_t UNTOUCHED = 0x3B;
constexpr Point<int> SLACK{3, 2};  // bytes after an output row, rows between its planes

size_t WholePages(size_t size)
{
    // Rounds up: 1 and 65536 give 65536, 65537 gives 131072.
    return (size + PAGE - 1) / PAGE * PAGE;
}

// The last row has no padding.
GuardedBytes OutputBuffer(Point<int> size)
{
    // NV12 has half as many chroma rows as luma rows. For 1280x720 that is 1283 * (1080 + 2) - 3 =
    // 1388203 bytes.
    return GuardedBytes((size.x + SLACK.x) * (size.y * 3 / 2 + SLACK.y) - SLACK.x);
}

bool IsUntouched(const uint8_t* first, const uint8_t* end)
{
    // If the first byte is right and each byte equals the next, all are right; comparing the range
    // with itself moved by one tests that. An empty range counts as untouched.
    return first == end || (*first == UNTOUCHED && memcmp(first, first + 1, end - first - 1) == 0);
}

}  // namespace

GuardedBytes::GuardedBytes(size_t size) : mSize(size)
{
    void* pages = mmap(nullptr, WholePages(size) + PAGE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // The data is laid against the end of its pages: 100 bytes begin at offset 65436, and the byte
    // after them is on the page that faults.
    mEnd = static_cast<uint8_t*>(pages) + WholePages(size);
    mprotect(mEnd, PAGE, PROT_NONE);
}

GuardedBytes::~GuardedBytes()
{
    munmap(mEnd - WholePages(mSize), WholePages(mSize) + PAGE);
}

CameraHost::CameraHost(Point<int> frameSize)
    : size(frameSize),
      mLuma(Area(size) + 1),
      mChroma(Area(size) / 2 + 1),
      mOutputs{OutputBuffer(size), OutputBuffer(size), OutputBuffer(size)}
{
    for (int k = 0; k < 3; ++k) param.frameOut[k] = mOutputs[k].begin();
    param.outputStride = size.x + SLACK.x;
    param.outputUvRow = size.y + SLACK.y;
}

CameraHost::~CameraHost()
{
    // A test may have called Destroy itself. This runs before the members are destroyed, so the
    // library returns its blocks while the heap still lives, and the heap then checks that none is
    // left.
    EXPECT_EQ(mRunning ? Destroy() : FRC_OK, FRC_OK);
}

// Call this before Init, because a handle must go back to the copy of the library that made it.
void CameraHost::CallInto(void* library)
{
    init = reinterpret_cast<decltype(init)>(dlsym(library, "algoInit"));
    process = reinterpret_cast<decltype(process)>(dlsym(library, "algoProcess"));
    destroy = reinterpret_cast<decltype(destroy)>(dlsym(library, "algoDestroy"));
}

int CameraHost::Init()
{
    const AlgoInitParam request{size.x, size.y, size.x, 4.0f};
    const int result = init(&handle, &request, &heap.table);
    mRunning |= result == FRC_OK;
    return result;
}

int CameraHost::Destroy()
{
    mRunning = false;
    return destroy(&handle);
}

int CameraHost::Feed(const Bytes& frame)
{
    // A plane is a multiple of 16 bytes, so it is unaligned and flush with its guard page by turns.
    const int shift = ++mCalls % 2;
    param.inputFrame = frame.empty() ? nullptr : mLuma.begin() + shift;
    // Both planes move by the same shift, so it cancels out. They are separate mappings, so the
    // offset may be negative.
    param.inputUvOffset = static_cast<int32_t>(mChroma.begin() - mLuma.begin());
    if (!frame.empty()) {
        memcpy(param.inputFrame, frame.data(), Area(size));
        memcpy(mChroma.begin() + shift, frame.data() + Area(size), Area(size) / 2);
    }
    for (const GuardedBytes& output : mOutputs) memset(output.begin(), UNTOUCHED, output.end() - output.begin());

    const int allocations = heap.calls;
    const int result = process(handle, &param);
    EXPECT_EQ(heap.calls, allocations);
    return result;
}

bool CameraHost::HasOutput() const
{
    return !std::all_of(mOutputs, mOutputs + 3, [](auto& output) { return IsUntouched(output.begin(), output.end()); });
}

Bytes CameraHost::Output(int k) const
{
    Bytes frame;
    const uint8_t* gap = mOutputs[k].begin();
    for (int y = 0; y < size.y * 3 / 2; ++y) {
        const uint8_t* row = mOutputs[k].begin() + (y < size.y ? y : y + SLACK.y) * (size.x + SLACK.x);
        // The gap runs from the end of the row before to the start of this one, and is empty for
        // row 0. Before the first chroma row of a 720-row frame it is 3 + 2 * 1283 = 2569 bytes,
        // as it takes in the rows between the planes.
        EXPECT_TRUE(IsUntouched(gap, row)) << "before row " << y;
        gap = row + size.x;
        frame.insert(frame.end(), row, gap);
    }
    return frame;
}

uint32_t CameraHost::Play(const Clip& clip, int frames)
{
    uint32_t sum = 0;
    // One round more than there are frames, the last being the flush. With 5 frames, calls 5 and 6
    // must give output and the earlier ones none.
    for (int n = 0; n <= frames; ++n) {
        EXPECT_EQ(n < frames ? Feed(clip.Frame(n)) : Flush(), FRC_OK);
        EXPECT_EQ(HasOutput(), n >= 4) << "call " << n + 1;
        // Each checksum starts from the one before, so the result covers all frames in their
        // order.
        for (int k = 0; n >= 4 && k < 3; ++k) sum = Checksum(Output(k).data(), Area(size) * 3 / 2, sum);
    }
    return sum;
}
