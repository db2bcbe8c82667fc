// One node of each stage, alone and with a warm cache, on the buffers of a running stream: of the synthetic scenes, and
// of the middle of each clip of real footage (see bench/real_clips.h).
#include <benchmark/benchmark.h>

#include <functional>

#include "bench/real_clips.h"
#include "bench/scenes.h"
#include "frcAlgorithm/engine/engine.h"
#include "frcAlgorithm/kestavaPara/frame_input.h"

constexpr int RIG_FRAMES = 5;

Point<int> PaddedSize(Point<int> size)
{
    return GetMotionSize(size, point(BLOCK_SIDE)) * BLOCK_SIDE;
}

// A tight NV12 frame of `size` in one of PaddedSize(size), its last rows repeated.
Bytes Padded(const Bytes& frame, Point<int> size)
{
    const Point<int> padded = PaddedSize(size);
    Bytes out(Area(padded) * 3 / 2);
    const auto copyPlane = [&](const uint8_t* from, uint8_t* to, int rows, int paddedRows) {
        for (int y = 0; y < paddedRows; ++y)
            std::copy_n(from + std::min(y, rows - 1) * size.x, size.x, to + y * size.x);
    };
    copyPlane(frame.data(), out.data(), size.y, padded.y);
    copyPlane(frame.data() + Area(size), out.data() + Area(padded), size.y / 2, padded.y / 2);
    return out;
}

// An engine that has taken RIG_FRAMES tight NV12 frames of PaddedSize(size) and has every node set and run once.
class StageRig {
public:
    StageRig(Point<int> size, const std::vector<Bytes>& frames)
    {
        nuv::CMMAllocator::GetSingleton();
        nuv::CMMAllocator::RegisterAllocator(&mTable);
        mEngine.emplace();
        mEngine->inputSize = size;
        size = PaddedSize(size);
        mEngine->padFlag = size != mEngine->inputSize;
        mInput = frames.empty() ? Bytes(Area(size) * 3 / 2) : frames[0];
        mEngine->downScaleYPtr = mInput.data();
        mEngine->downScaleSize = {1280, 720};
        mView = ViewNv12(mInput.data(), mInput.data() + Area(size), size);
        for (int k = 0; k < INTERPOLATED_FRAMES; ++k) mOut[k] = (mOutputs[k] = mInput).data();

        failure = frames.size() < RIG_FRAMES || mEngine->Initialize(size, 4.0f);
        for (int n = 0; n < RIG_FRAMES && !failure; ++n) {
            std::copy(frames[n].begin(), frames[n].end(), mInput.begin());
            if (n < RIG_FRAMES - 1) failure = mEngine->Process2(mView, false, mOut);
        }
        failure = failure || mEngine->PrepareInterval(*mInterval, mOut, __func__) ||
                  mEngine->PrepareAnalysis(mView, mInterval->motionPrev, true, __func__) || Dag().AnalyseSerially() ||
                  Dag().InterpolateSerially();
    }

    ~StageRig()
    {
        mInterval.reset();
        mEngine->Uninitialize();
    }

    CVorlaneDag& Dag() { return mEngine->mDag; }

    bool failure = false;

private:
    const qka_algo_mem_allocator_v2_t mTable{[](uint32_t size, const char*, const void*) { return malloc(size); },
                                             [](void* block, const char*, int) { free(block); },
                                             [](void*) -> void* { return nullptr; }, nullptr};
    std::optional<Engine> mEngine;
    std::optional<Interval> mInterval{std::in_place};
    Bytes mInput;
    Image420 mView;
    Bytes mOutputs[INTERPOLATED_FRAMES];
    uint8_t* mOut[INTERPOLATED_FRAMES];
};

namespace {

using NodeOf = CAlgoBaseImpl& (*)(CVorlaneDag&);
#define NODE(member) [](CVorlaneDag& dag) -> CAlgoBaseImpl& { return dag.member; }

// By the name of the stage's source file. Motion estimation has a benchmark of its own.
const std::pair<std::string, NodeOf> STAGES[] = {
    {"frame_conversion", NODE(conversion)},
    {"indoor_detection/histogram", NODE(histogram)},
    {"indoor_detection/match", NODE(histogramMatch)},
    {"refinement", NODE(refiner[FWD])},
    {"occlusion", NODE(occlusion)},
    {"null_sad", NODE(nullSad)},
    {"plane_borders", NODE(planeBorder[0][OLD])},
    {"vector_repair/smoothing", NODE(smoothing[FWD])},
    {"vector_repair/repair", NODE(repair[FWD])},
    {"block_means", NODE(blockMeans[FWD])},
    {"guided_median", NODE(median[FWD])},
    {"vector_error", NODE(vectorError[FWD])},
    {"projection", NODE(projection[1])},
    {"outlier_filter", NODE(outlierFilter[1][FWD])},
    {"fallback_weights", NODE(fallback[1])},
    {"selector", NODE(selector[1])},
    {"fuzzy_vectors", NODE(fuzzyVectors[1])},
    {"luma_interpolation", NODE(luma2)},
    {"chroma_interpolation", NODE(chroma[1][0])},
    {"output_conversion/luma", NODE(lumaCrop[1])},
    {"output_conversion/chroma", NODE(interleave[1])},
};

void Stage(benchmark::State& state, Point<int> size, const std::function<std::vector<Bytes>()>& read, NodeOf nodeOf)
{
    StageRig rig(size, read());
    if (rig.failure) return state.SkipWithError("the stream did not start");
    while (state.KeepRunning()) {
        if (nodeOf(rig.Dag()).Process() != FRC_OK || WaitForGpu() != FRC_OK) state.SkipWithError("the node failed");
    }
}

const bool REGISTERED = [] {
    std::vector<std::pair<std::string, std::function<std::vector<Bytes>()>>> sources;
    std::vector<Point<int>> sizes;
    for (const Scene& scene : SCENES) {
        sources.emplace_back(scene.name, [clip = scene.clip]() mutable {
            clip.size = PaddedSize(clip.size);
            std::vector<Bytes> frames;
            for (int n = 0; n < RIG_FRAMES; ++n) frames.push_back(clip.Frame(n));
            return frames;
        });
        sizes.push_back(scene.clip.size);
    }
    for (const RealClip& clip : RealClips()) {
        sources.emplace_back(clip.path.stem(), [clip] {
            std::vector<Bytes> frames = ReadFrames(clip, (clip.frames - RIG_FRAMES) / 2, RIG_FRAMES);
            for (Bytes& frame : frames) frame = Padded(frame, clip.size);
            return frames;
        });
        sizes.push_back(clip.size);
    }
    for (const auto& [name, nodeOf] : STAGES) {
        for (size_t k = 0; k < sources.size(); ++k) {
            benchmark::RegisterBenchmark(("Stage/" + name + "/" + sources[k].first).c_str(), Stage, sizes[k],
                                         sources[k].second, nodeOf)
                ->Iterations(100)
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
    return true;
}();

}  // namespace
