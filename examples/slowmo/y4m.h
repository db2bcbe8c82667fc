// 8-bit 4:2:0 YUV4MPEG2 streams. Frames are planar in the stream and NV12 without row padding in memory.
// Every failure throws a std::runtime_error whose text is one line for the user. The caller owns the files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using Nv12Frame = std::vector<uint8_t>;

struct Y4mHeader {
    size_t LumaBytes() const { return static_cast<size_t>(width) * height; }
    size_t ChromaPlaneBytes() const { return static_cast<size_t>((width + 1) / 2) * ((height + 1) / 2); }
    size_t FrameBytes() const { return LumaBytes() + 2 * ChromaPlaneBytes(); }

    int width = 0;
    int height = 0;
    std::string line;  // as it was read, with all its tags and without the newline
};

class Y4mReader {
public:
    // Reads the header, and allocates nothing by the size that it claims.
    explicit Y4mReader(FILE* file);

    const Y4mHeader& Header() const { return mHeader; }
    // False where the stream ends between two frames. A frame's own tags are dropped.
    bool Read(Nv12Frame& frame);

private:
    bool AtEnd();
    std::string ReadLine(const std::string& keyword, const char* ifAbsent);
    void ReadBytes(void* bytes, size_t count);

    FILE* const mFile;
    Y4mHeader mHeader;
    std::vector<uint8_t> mPlanarChroma;
};

class Y4mWriter {
public:
    Y4mWriter(FILE* file, Y4mHeader header);

    // On return nothing of the frame is left in a buffer.
    void Write(const Nv12Frame& frame);

private:
    void WriteBytes(const void* bytes, size_t count);

    FILE* const mFile;
    const Y4mHeader mHeader;
    std::vector<uint8_t> mPlanarChroma;
};
