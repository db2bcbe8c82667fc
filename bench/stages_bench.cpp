// One node of each stage, alone and with a warm cache, on the buffers of a running stream.
#include <benchmark/benchmark.h>

#include "bench/scenes.h"
#include "frcAlgorithm/engine/engine.h"
#include "frcAlgorithm/kestavaPara/frame_input.h"

// An engine that has taken five frames and has every node set and run once.
class StageRig {
public:
    explicit StageRig(Clip clip)
    {
        nuv::CMMAllocator::GetSingleton();
        nuv::CMMAllocator::RegisterAllocator(&mTable);
        mEngine.emplace();
        mEngine->inputSize = clip.size;
        clip.size = GetMotionSize(clip.size, point(BLOCK_SIDE)) * BLOCK_SIDE;
        mEngine->padFlag = clip.size != mEngine->inputSize;
        mInput = clip.Frame(0);
        mEngine->downScaleYPtr = mInput.data();
        mEngine->downScaleSize = {1280, 720};
        mView = ViewNv12(mInput.data(), mInput.data() + Area(clip.size), clip.size);
        for (int k = 0; k < INTERPOLATED_FRAMES; ++k) mOut[k] = (mOutputs[k] = mInput).data();

        failure = mEngine->Initialize(clip.size, 4.0f);
        for (int n = 0; n < 5 && !failure; ++n) {
            std::copy_n(clip.Frame(n).begin(), mInput.size(), mInput.begin());
            if (n < 4) failure = mEngine->Process2(mView, false, mOut);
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

void Stage(benchmark::State& state, const Clip& clip, NodeOf nodeOf)
{
    StageRig rig(clip);
    if (rig.failure) return state.SkipWithError("the stream did not start");
    while (state.KeepRunning()) {
        if (nodeOf(rig.Dag()).Process() != FRC_OK || WaitForGpu() != FRC_OK) state.SkipWithError("the node failed");
    }
}

const bool REGISTERED = [] {
    for (const auto& [name, nodeOf] : STAGES) {
        for (const Scene& scene : SCENES) {
            benchmark::RegisterBenchmark(("Stage/" + name + "/" + scene.name).c_str(), Stage, scene.clip, nodeOf)
                ->Iterations(100)
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
    return true;
}();

}  // namespace
