// The steady-state algoProcess call, on the synthetic scenes and on the clips of real footage that bench/real-clips
// makes: every FOLDER/NAME-720.nv12 and NAME-1080.nv12 for VORLANE_CLIPS=FOLDER. Times move with the machine, so each
// is also given as a ratio to a yardstick: one thread taking a byte-wise CRC-32 of three frames.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "bench/scenes.h"
#include "frcAlgorithm/common/cost_timer.h"
#include "tests/support/host_heap.h"

namespace {

constexpr int FRAMES = 60;
constexpr int UNTIMED_FRAMES = 5;

float YardstickMilliseconds(const Bytes& frame)
{
    std::array<uint32_t, 256> table;
    for (uint32_t i = 0; i < table.size(); ++i) {
        table[i] = i;
        for (int bit = 0; bit < 8; ++bit) table[i] = table[i] >> 1 ^ (table[i] & 1 ? 0xEDB88320 : 0);
    }
    const Stopwatch watch;
    uint32_t crc = 0;
    for (int round = 0; round < 3; ++round) {
        for (const uint8_t byte : frame) crc = table[(crc ^ byte) & 255] ^ crc >> 8;
    }
    benchmark::DoNotOptimize(crc);
    return watch.Milliseconds();
}

// Tight NV12 frames, as many as the file holds whole.
std::vector<Bytes> ReadFrames(const std::filesystem::path& path, Point<int> size)
{
    std::vector<Bytes> frames;
    std::ifstream file(path, std::ios::binary);
    for (Bytes frame(Area(size) * 3 / 2); file.read(reinterpret_cast<char*>(frame.data()), frame.size());) {
        frames.push_back(frame);
    }
    return frames;
}

void WholeCall(benchmark::State& state, const std::function<std::vector<Bytes>()>& read, Point<int> size)
{
    const std::vector<Bytes> frames = read();
    if (frames.size() <= UNTIMED_FRAMES) return state.SkipWithError("too few frames");
    Bytes input = frames[0];
    std::array<Bytes, 3> out{input, input, input};
    AlgoProcessParam call{input.data(), {out[0].data(), out[1].data(), out[2].data()}, Area(size), size.x, size.y};

    HostHeap heap;
    void* handle = nullptr;
    const AlgoInitParam request{size.x, size.y, size.x, 4.0f};
    if (algoInit(&handle, &request, &heap.table) != FRC_OK) return state.SkipWithError("algoInit failed");

    std::vector<float> times;
    for (int n = 0; n < UNTIMED_FRAMES || state.KeepRunning(); ++n) {
        std::copy(frames[n].begin(), frames[n].end(), input.begin());
        const Stopwatch watch;
        if (algoProcess(handle, &call) != FRC_OK) state.SkipWithError("algoProcess failed");
        if (n >= UNTIMED_FRAMES) state.SetIterationTime(times.emplace_back(watch.Milliseconds()) / 1000);
    }
    algoDestroy(&handle);
    if (times.empty()) return;

    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["slowest_ms"] = times.back();
    state.counters["ratio"] =
        times[times.size() / 2] / std::min(YardstickMilliseconds(input), YardstickMilliseconds(input));
}

void Register(const std::string& name, const std::function<std::vector<Bytes>()>& read, Point<int> size, int frames)
{
    benchmark::RegisterBenchmark(("WholeCall/" + name).c_str(), WholeCall, read, size)
        ->Iterations(frames - UNTIMED_FRAMES)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

// The size that bench/real-clips gives in the name, or none.
Point<int> ClipSize(const std::filesystem::path& path)
{
    const std::string name = path.stem();
    const auto endsWith = [&](const std::string& end) {
        return name.size() > end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
    };
    if (path.extension() != ".nv12") return {};
    return endsWith("-1080") ? Point<int>{1920, 1080} : endsWith("-720") ? Point<int>{1280, 720} : Point<int>{};
}

void RegisterClips(const char* folder)
{
    if (!folder || !std::filesystem::is_directory(folder)) return;
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    for (const std::filesystem::path& path : paths) {
        const Point<int> size = ClipSize(path);
        if (size == Point<int>{}) continue;
        const auto frames = static_cast<int>(std::filesystem::file_size(path) / (Area(size) * 3 / 2));
        const auto read = [path, size] { return ReadFrames(path, size); };
        Register(path.stem(), read, size, frames);
    }
}

const bool REGISTERED = [] {
    for (const Scene& scene : SCENES) {
        const auto make = [clip = scene.clip] {
            std::vector<Bytes> frames;
            for (int n = 0; n < FRAMES; ++n) frames.push_back(clip.Frame(n));
            return frames;
        };
        Register(scene.name, make, scene.clip.size, FRAMES);
    }
    RegisterClips(getenv("VORLANE_CLIPS"));
    return true;
}();

}  // namespace
