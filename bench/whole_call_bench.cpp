// The steady-state algoProcess call, on the synthetic scenes and on the clips of real footage that bench/real-clips
// makes: every FOLDER/NAME-720.nv12 and NAME-1080.nv12 for VORLANE_CLIPS=FOLDER. Times move with the machine, so each
// is also given as a ratio to a yardstick: one thread taking a byte-wise CRC-32 of three frames.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <functional>

#include "bench/real_clips.h"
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

void RegisterClips()
{
    for (const RealClip& clip : RealClips()) {
        Register(
            clip.path.stem(), [clip] { return ReadFrames(clip); }, clip.size, clip.frames);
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
    RegisterClips();
    return true;
}();

}  // namespace
