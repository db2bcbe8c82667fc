#include "examples/slowmo/slow_motion.h"

#include <vorlane.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

constexpr size_t CALLS_WITHOUT_OUTPUT = 4;

// Plain heap memory, which has no buffer handles.
qka_algo_mem_allocator_v2_t g_heap = {
    [](uint32_t size, const char*, const void*) { return malloc(size); },
    [](void* block, const char*, int) { free(block); },
    [](void*) -> void* { return nullptr; },
    nullptr,
};

void Check(const std::string& call, int result)
{
    if (result != FRC_OK) throw std::runtime_error(call + " failed with code " + std::to_string(result));
}

}  // namespace

void CheckFrameSize(const Y4mHeader& header)
{
    if ((header.width == 1280 || header.width == 1920) && (header.height == 720 || header.height == 1080)) return;
    throw std::runtime_error("unsupported size " + std::to_string(header.width) + "x" + std::to_string(header.height) +
                             ": the width must be 1280 or 1920, the height 720 or 1080");
}

SlowMotion::SlowMotion(const Y4mHeader& header, Y4mWriter& writer) : mHeader(header), mWriter(writer)
{
    mBetween.fill(Nv12Frame(header.FrameBytes()));
    const AlgoInitParam param = {header.width, header.height, header.width, 4.0f};
    Check("algoInit", algoInit(&mHandle, &param, &g_heap));
}

SlowMotion::~SlowMotion()
{
    algoDestroy(&mHandle);
}

void SlowMotion::Add(const Nv12Frame& frame)
{
    Nv12Frame& kept = Input(mFramesIn++);
    kept = frame;
    if (mFramesIn == 1) {
        Write(kept);
        Process(kept.data());
    }
    Process(kept.data());
}

void SlowMotion::Finish()
{
    if (mFramesIn < 2) return;
    Process(Input(mFramesIn - 1).data());
    Process(nullptr);
}

// Writes the interval that this call delivers, if any, and the input frame that ends it.
void SlowMotion::Process(uint8_t* frame)
{
    AlgoProcessParam param = {frame,
                              {mBetween[0].data(), mBetween[1].data(), mBetween[2].data()},
                              mHeader.width * mHeader.height,
                              mHeader.width,
                              mHeader.height};
    Check("algoProcess", algoProcess(mHandle, &param));
    if (++mCalls <= CALLS_WITHOUT_OUTPUT) return;
    for (const Nv12Frame& between : mBetween) Write(between);
    Write(Input(mCalls - CALLS_WITHOUT_OUTPUT));
}

void SlowMotion::Write(const Nv12Frame& frame)
{
    mWriter.Write(frame);
    ++mFramesOut;
}
