// Any bytes are either read or refused in one printable line, and what was read survives being written and read again.
#include <algorithm>
#include <cctype>
#include <memory>
#include <stdexcept>

#include "examples/slowmo/y4m.h"
#include "tests/fuzz/require.h"

namespace {

// Far more than any input holds; a host checks the size before it reads a frame, too.
constexpr size_t LARGEST_FRAME = 1 << 16;

struct Video {
    Y4mHeader header;
    std::vector<Nv12Frame> frames;
};

auto OpenInMemory(std::string& bytes, const char* mode)
{
    return std::unique_ptr<FILE, int (*)(FILE*)>(fmemopen(bytes.data(), bytes.size(), mode), fclose);
}

// As much as comes before the first damage.
Video Read(std::string bytes)
{
    Video video;
    const auto file = OpenInMemory(bytes, "rb");
    try {
        Y4mReader reader(file.get());
        video.header = reader.Header();
        if (video.header.FrameBytes() > LARGEST_FRAME) return video;
        for (Nv12Frame frame; reader.Read(frame);) video.frames.push_back(frame);
    } catch (const std::runtime_error& refusal) {
        const std::string text = refusal.what();
        const auto isShown = [](unsigned char c) { return isprint(c); };
        Require(std::all_of(text.begin(), text.end(), isShown), "a refusal is one printable line", text);
    }
    return video;
}

std::string Write(const Video& video, size_t room)
{
    std::string bytes(room, '\0');
    const auto file = OpenInMemory(bytes, "wb");
    Y4mWriter writer(file.get(), video.header);
    for (const Nv12Frame& frame : video.frames) writer.Write(frame);
    return bytes.substr(0, ftell(file.get()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Video video = Read({data, data + size});
    if (video.frames.empty()) return 0;
    const Video again = Read(Write(video, size + 1));
    Require(again.header.line == video.header.line && again.frames == video.frames, "the video survives",
            video.header.line);
    return 0;
}
