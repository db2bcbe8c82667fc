// The clips of real footage that bench/real-clips makes: every FOLDER/NAME-720.nv12 and NAME-1080.nv12 for
// VORLANE_CLIPS=FOLDER.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/clip.h"

struct RealClip {
    std::filesystem::path path;
    Point<int> size;
    int frames;
};

// The size that bench/real-clips gives in the name, or none.
inline Point<int> ClipSize(const std::filesystem::path& path)
{
    const std::string name = path.stem();
    const auto endsWith = [&](const std::string& end) {
        return name.size() > end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
    };
    if (path.extension() != ".nv12") return {};
    return endsWith("-1080") ? Point<int>{1920, 1080} : endsWith("-720") ? Point<int>{1280, 720} : Point<int>{};
}

// By name; none without the variable.
inline std::vector<RealClip> RealClips()
{
    const char* const folder = getenv("VORLANE_CLIPS");
    if (!folder || !std::filesystem::is_directory(folder)) return {};
    std::vector<RealClip> clips;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const Point<int> size = ClipSize(entry.path());
        if (size == Point<int>{}) continue;
        const auto frames = static_cast<int>(std::filesystem::file_size(entry.path()) / (Area(size) * 3 / 2));
        clips.push_back({entry.path(), size, frames});
    }
    std::sort(clips.begin(), clips.end(), [](const RealClip& a, const RealClip& b) { return a.path < b.path; });
    return clips;
}

// Tight NV12 frames from `first` on, at most `count` of them, as many as the file holds whole.
inline std::vector<Bytes> ReadFrames(const RealClip& clip, int first = 0, int count = INT_MAX)
{
    const std::streamoff frameSize = Area(clip.size) * 3 / 2;
    std::vector<Bytes> frames;
    std::ifstream file(clip.path, std::ios::binary);
    file.seekg(first * frameSize);
    for (Bytes frame(frameSize);
         int(frames.size()) < count && file.read(reinterpret_cast<char*>(frame.data()), frameSize);) {
        frames.push_back(frame);
    }
    return frames;
}
