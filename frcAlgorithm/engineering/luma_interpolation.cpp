/*
 * Produces the luma of one interpolated frame, either by enqueuing GPU kernels or, under the copy
 * flag, by repeating an input on the CPU. The kernels hand their results on through the frame's
 * own planes: the candidates and the optional crossfade are written first, and the merge combines
 * them into the output. The three frames share this code and differ in their kernel set, in the
 * input they repeat and in what is logged.
 */
#include "frcAlgorithm/engineering/luma_interpolation.h"

#include "frcAlgorithm/common/cost_timer.h"
#include "frcAlgorithm/engineering/gpu_context.h"
#include "frcAlgorithm/engineering/plane_borders.h"
#include "frcAlgorithm/fallbackDetect/fallback_weights.h"

namespace {

// The three launches of one frame.
class LumaLaunches {
public:
    // The engine's context must be set by now. Parameters and kernels are held by reference, so
    // both must outlive this object.
    LumaLaunches(int frame, const LumaParams& params) : p(params), mKernels(pCtxVorlane->frames[frame]) {}

    // Of the whole fallback map, borders included; where nothing falls back the merge reads no crossfade.
    bool FallsBack() const
    {
        // The map is scanned through its host pointer, so its CPU side must be complete before
        // launch. For 120 x 68 cells that is 122 x 70 = 8540 entries.
        return AnyFallsBack(static_cast<const uint16_t*>(p.fallback->host), (p.cellsX + 2) * (p.cellsY + 2));
    }

    cl_int Candidates() const
    {
        // Both kernels take the same arguments except for the share, which is one number for an
        // indoor pair and a map otherwise; hence the `auto`. The blocks straddle cell corners, so
        // a row has one more of them than it has cells.
        const auto launch = [&](const NDKernel& kernel, auto share) {
            const CLAddr* planes = mKernels.candMem;
            return kernel.commit(planes[0].mem, planes[1].mem, planes[2].mem, planes[3].mem, 0, Bytes(*planes).pitch,
                                 p.cellsX + 1, p.width, p.height, Input(*p.prev), Input(*p.next),
                                 Map<MotionVector>(*p.vecPrev), Map<MotionVector>(*p.vecNext), share, SUBPIXEL_BITS);
        };
        return p.indoor ? launch(*mKernels.kernelIndoor, p.alpha)
                        : launch(*mKernels.kernelOutdoor, Map<uint16_t>(*p.weights));
    }

    cl_int Crossfade() const
    {
        return mKernels.kernelOri->commit(Work(mKernels.oriMem), Input(*p.prev), Input(*p.next), int{p.crossfade});
    }

    cl_int Merge() const
    {
        const CLAddr* planes = mKernels.candMem;
        return mKernels.kernelFuzzyFinal->commit(Bytes(*p.out), Bytes(planes[0]), Bytes(planes[1]), Bytes(planes[2]),
                                                 Bytes(planes[3]), Work(mKernels.oriMem), Map<uint16_t>(*p.fallback));
    }

private:
    // These pitches are in bytes and must agree with how the planes were laid out. With 16-pixel
    // cells, 120 to a row of 1920 pixels, an input row takes 1952 bytes.
    PlaneArgs Input(const CLAddr& plane) const { return {plane, p.width + 2 * p.cell}; }
    // The planes of the blocks: of bytes, as the output and the candidates are, or of 16-bit samples.
    PlaneArgs Bytes(const CLAddr& plane) const { return {plane, p.cell * (p.cellsX + 1)}; }
    // In the same example a row of blocks is 16 x 121 = 1936 samples, so 3872 bytes here.
    PlaneArgs Work(const CLAddr& plane) const { return {plane, 2 * p.cell * (p.cellsX + 1)}; }
    template <class Entry>
    PlaneArgs Map(const CLAddr& map) const
    {
        // The two extra entries are the map's border, one cell on either side.
        return {map, static_cast<int>(sizeof(Entry)) * (p.cellsX + 2)};
    }

    const LumaParams& p;
    const FrameKernels& mKernels;
};

int LaunchFrame(int frame, const LumaParams& params, Caller caller = {})
{
    // The order matters: the merge takes the planes that the other two steps write.
    const struct {
        cl_int (LumaLaunches::*launch)() const;
        const char* kernelInMessage;
        const char* messageEnd;
        const char* costLabel;  // only the first frame's launches are timed
    } steps[] = {
        {&LumaLaunches::Candidates, params.indoor ? ",blendCellNew" : "", frame == 0 ? "\n" : "",
         "Frame1_kernelIndoorFrame1"},
        {&LumaLaunches::Crossfade, ",blendCellOri", "", "Frame1_kernelOriFrame1"},
        {&LumaLaunches::Merge, ",fuzzyFinal", "", "Frame1_kernelFuzzyFinalFrame1"},
    };
    const LumaLaunches launches(frame, params);
    const bool fallsBack = launches.FallsBack();
    for (const auto& step : steps) {
        if (step.launch == &LumaLaunches::Crossfade && !fallsBack) continue;
        const Stopwatch watch;
        // A nonzero status ends the frame at once. Later kernels are not enqueued, but those
        // before it already are.
        if (const cl_int status = (launches.*step.launch)()) {
            return FRC_FAIL_FOR(caller, FRC_ERR_GPU_COMMIT, "%s commit kernel fail%s! return %d%s", caller.function,
                                step.kernelInMessage, status, step.messageEnd);
        }
        if (frame == 0) PrintCost(step.costLabel, watch.Milliseconds());
    }
    return FRC_OK;
}

// The plane is read as one that the GPU wrote, which drops whatever has not left the CPU's cache by then.
void RepeatInput(int frame, const LumaParams& p, const CLAddr& out)
{
    const auto* input = static_cast<const uint8_t*>((frame == 0 ? p.prev : p.next)->host);
    // The output's border is half as wide as the input's, so cell / 2 pixels drop off at each
    // edge: with a cell of 16, a 1952-pixel row becomes 1936.
    NeonUint8DeEdgeMirror(static_cast<uint8_t*>(out.host), input, p.cell / 2, {p.width + p.cell, p.height + p.cell});
    SyncCache(out.host, CACHE_SYNC_AFTER_CPU_WRITE);
}

}  // namespace

// The names count from 1, the index from 0. Index 0 also turns on the timing of the single
// launches.
int CLumaInterpolationGPUCallerNewFrame1(const LumaParams& params)
{
    return LaunchFrame(0, params);
}

int CLumaInterpolationGPUCallerNewFrame2(const LumaParams& params)
{
    return LaunchFrame(1, params);
}

int CLumaInterpolationGPUCallerNewFrame3(const LumaParams& params)
{
    return LaunchFrame(2, params);
}

int CCellInterpolationGpuNewFrame::Process()
{
    static constexpr struct {
        int (*launch)(const LumaParams&);
        const char* costLabel;
    } FRAMES[] = {
        {CLumaInterpolationGPUCallerNewFrame1, "CELLINTERPOLATIONGPU_Frame1"},
        {CLumaInterpolationGPUCallerNewFrame2, "CELLINTERPOLATIONGPU_Frame2"},
        {CLumaInterpolationGPUCallerNewFrame3, "CELLINTERPOLATIONGPU_Frame3"},
    };
    {
        const CostTimer timer(FRAMES[mFrame].costLabel);
        // The flag is read through its pointer on each run, so it can change between runs without
        // new parameters.
        if (*mParams.copy) {
            RepeatInput(mFrame, mParams, *mParams.out);
        } else if (const int failure = FRAMES[mFrame].launch(mParams)) {
            return failure;
        }
    }
    return CAlgoBaseImpl::Process();
}

int CCellInterpolatTionGpu::Process()
{
    const Stopwatch watch;
    // Validation accepts anything for this node, so this is the only test ahead of `out[frame]`.
    // Whenever `out` is set, it must point to three planes, and the flag and both inputs must be
    // set too.
    if (!mParams.out) return FRC_OK;
    if (*mParams.copy) {
        for (int frame = 0; frame < INTERPOLATED_FRAMES; ++frame) RepeatInput(frame, mParams, mParams.out[frame]);
        return FRC_OK;
    }
    PrintCost("CELLINTERPOLATIONGPU_all", watch.Milliseconds());
    return CAlgoBaseImpl::Process();
}
