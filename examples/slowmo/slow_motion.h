#pragma once

#include <array>
#include <cstddef>

#include "examples/slowmo/y4m.h"

// Throws a std::runtime_error unless the library takes frames of this size.
void CheckFrameSize(const Y4mHeader& header);

// The library's one stream: N frames in, 4(N-1)+1 frames out, in order of time. The library skips a stream's first
// and last interval, so it is handed the first and the last frame twice. Failures throw a std::runtime_error.
class SlowMotion {
public:
    SlowMotion(const Y4mHeader& header, Y4mWriter& writer);
    SlowMotion(const SlowMotion&) = delete;
    SlowMotion& operator=(const SlowMotion&) = delete;
    ~SlowMotion();

    // The library leaves the calling thread pinned, and threads started from it afterwards inherit that.
    void Add(const Nv12Frame& frame);
    // Writes what the latency has held back. Called once, after the last frame.
    void Finish();

    size_t FramesIn() const { return mFramesIn; }
    size_t FramesOut() const { return mFramesOut; }

private:
    Nv12Frame& Input(size_t index) { return mInputs[index % mInputs.size()]; }
    void Process(uint8_t* frame);
    void Write(const Nv12Frame& frame);

    const Y4mHeader mHeader;
    Y4mWriter& mWriter;
    void* mHandle = nullptr;
    std::array<Nv12Frame, 3> mInputs;  // the newest frame, back to the one that ends the interval being delivered
    std::array<Nv12Frame, 3> mBetween;
    size_t mCalls = 0, mFramesIn = 0, mFramesOut = 0;
};
