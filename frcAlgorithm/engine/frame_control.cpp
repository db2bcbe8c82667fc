// What happens to each frame: which procedure takes it, and how the histories move.
#include "frcAlgorithm/common/cost_timer.h"
#include "frcAlgorithm/engine/engine.h"
#include "frcAlgorithm/imglib/borders.h"
#include "frcAlgorithm/imglib/matrix_ops.h"

namespace {

// An interval needs its own motion and that of both its neighbours.
constexpr int FIELDS_PER_INTERVAL = 3;

// Above this the interpolation treats a pair as indoor even without its flag.
constexpr int32_t INDOOR_INTERVAL_HIST_SAD = 100000;

constexpr const char* WARM_UP = "MeForFirstFourFrame";

// The null field is allocated for the largest frame, so it is cut down to motionSize blocks. `out`
// is written only once both cuts have succeeded.
int CutNullMotion(const Motion& nullMotionMax, Point<int> motionSize, Motion& out, const char* procedure)
{
    Matrix<MotionVector> vector;
    Matrix<uint16_t> quality;
    FRC_CHECK_IN(procedure, nullMotionMax.VectorFuc().Subs(point(0), motionSize, vector));
    FRC_CHECK_IN(procedure, nullMotionMax.QualityFun().Subs(point(0), motionSize, quality));
    out = {vector, quality, nullMotionMax.blockSize};
    return FRC_OK;
}

// The slot comes round again from the ring. Without the reset, an indoorFlag left by an older pair
// could make PrepareInterval treat a new interval as indoor.
int ResetMotionSlot(FrameMotion* motion, Point<int> frameSize, Point<int> blockSize, Point<int> cellSize,
                    const char* procedure)
{
    FRC_CHECK_IN(procedure, motion != nullptr);
    FRC_CHECK_IN(procedure, motion->fwd.Resize(frameSize, blockSize, cellSize));
    FRC_CHECK_IN(procedure, motion->bck.Resize(frameSize, blockSize, cellSize));
    motion->indoorFlag = 0;
    return FRC_OK;
}

int ResetFrameSlot(Frame* framePtr, Point<int> frameSize, const char* procedure)
{
    if (!framePtr) {
        return FRC_FAIL_FOR(Caller(procedure), FRC_ERR_STATE, "framePtr: %p\n", static_cast<void*>(framePtr));
    }
    Frame& frame = *framePtr;
    FRC_CHECK_IN(procedure, frame.image420.Resize(frameSize));
    return FRC_OK;
}

// `planes` must have room for three entries, filled in the order Y, U, V. After a failure the
// earlier ones are already written.
int SharePlanes(const Image420& image, CLAddr* planes, Caller procedure)
{
    for (const Matrix<uint8_t>& plane : {image.Y, image.U, image.V}) {
        if (const int failure = ShareWithGpu(plane.data, Area(plane.Size()), *planes++, procedure)) return failure;
    }
    return FRC_OK;
}

}  // namespace

// For 1920 by 1080 the larger side gives CeilLog2(1920) = 11 and so 12 levels; a single pixel
// gives 1 level.
int CountPyramidLevels(const Point<int>& size)
{
    return size.x < 0 || size.y < 0 ? 0 : 1 + CeilLog2(std::max(size.x, size.y));
}

int Engine::Process2(const Image420& inputFrame, bool /*unused*/, uint8_t** frameOut)
{
    const Mutex::Autolock lock(&engineMutex);
    if (!inputFrame.Y.data && !frameOut) {
        FRC_LOGW("outputFrame for last interpolation is nullptr! ");
        return FRC_OK;
    }
    // Set beforehand because an allocation that throws leaves no result behind. The catch only
    // logs, and the failure then goes through StartOver like any other.
    int result = FRC_ERR_MEMORY;
    try {
        result = RunProcedure(inputFrame, frameOut);
    } catch (const std::bad_alloc&) {
        FRC_LOGE("out of memory!!!");
    }
    if (result != FRC_OK) StartOver();
    return result;
}

int Engine::RunProcedure(const Image420& inputFrame, uint8_t** frameOut)
{
    const Stopwatch watch;
    // The procedure's call is an argument of this lambda, so it has finished by the time the body
    // reads the watch.
    const auto timed = [&](const char* label, int result) {
        LogAndPrintCost(label, watch.Milliseconds(), "Process2");
        return result;
    };
    if (!inputFrame.Y.data) {
        // With fewer than three fields no interval has both neighbours, so a short stream is
        // flushed without output, and the histories stay as they are.
        if (motionHistory.size() < FIELDS_PER_INTERVAL) return FRC_OK;
        return timed("MCforLastInterpolation_", MCforLastInterpolation(frameOut));
    }
    // lastFrameSize starts at -1 by -1, so the very first frame comes here too. Emptying the
    // histories before the size test below sends a frame with new geometry to the warm-up instead
    // of pairing it with one of another size.
    if (frameSize != lastFrameSize || blockSize.value != lastBlockSize || cellSize.value != lastCellSize) {
        EmptyHistories();
    }
    lastFrameSize = frameSize;
    lastBlockSize = blockSize.value;
    lastCellSize = cellSize.value;
    // Frame 1 yields no motion field and frames 2 to 4 yield one each, so frame 5 is the first to
    // find three.
    if (motionHistory.size() < FIELDS_PER_INTERVAL) {
        return timed("MEforFirstFourFrame_TIME", MeForFirstFourFrame(inputFrame));
    }
    return timed("MEMCMainProc_TIME", MEMCMainProc(inputFrame, frameOut));
}

int Engine::MeForFirstFourFrame(const Image420& inputFrame)
{
    const int seen = frameHistory.size();
    FRC_LOGI("enter %s", __func__);
    FRC_LOGI("come in %s frame,frameHistory.size() is %d\n", seen == 0 ? "1" : seen == 1 ? "2" : ">2", seen);
    if (const int failure = seen == 0 ? TakeFirstFrame(inputFrame) : AnalyseSerially(inputFrame)) return failure;
    if (seen == 1) FRC_LOGI("motionHistory.size is %d\n", motionHistory.size());
    return KeepHistograms();
}

// A first frame has no partner, so there is no motion to estimate. It is pushed at the very end,
// so a failure on the way leaves frameHistory as it was.
int Engine::TakeFirstFrame(const Image420& inputFrame)
{
    const CostTimer timer("frameHistorysize0");
    if (const int failure = ResetFrameSlot(frameHistory.Head(), frameSize, WARM_UP)) return failure;
    Frame& frame = *frameHistory.Head();
    FRC_CHECK_IN(WARM_UP, MatrixCopy(inputFrame.Y, frame.pyramid[0]));
    mDag.firstFrameConversion.SetParameter({&inputFrame, &frame.image420.Y, &frame.image420.U, &frame.image420.V});
    SetHistogramParams(inputFrame);
    if (const int failure = RunSerially(mDag.firstFrameConversion, mDag.histogram)) return failure;
    Downsample{&downsample2XSpaceTent, &frame.pyramid, work->dsLineA, work->dsLineB}.Run();
    histSadAverage = 0;
    frameHistory.Push();
    return FRC_OK;
}

int Engine::AnalyseSerially(const Image420& inputFrame)
{
    if (const int failure = PrepareAnalysis(inputFrame, motionHistory.Get(0), false, WARM_UP)) return failure;
    if (const int failure = mDag.AnalyseSerially()) return failure;
    // True only for the second frame, which completes the first pair. PrepareAnalysis has already
    // pushed it, so Get(1) is the earlier frame and Get(0) the newer.
    if (motionHistory.size() == 0) {
        ComputSadSum{frameHistory.Get(1)->image420.View(), frameHistory.Get(0)->image420.View(), finesize,
                     &warmupSadSum}
            .Run();
    }
    motionHistory.Push();
    return FRC_OK;
}

int Engine::MEMCMainProc(const Image420& inputFrame, uint8_t** frameOut)
{
    Stopwatch watch;
    FRC_CHECK(interpolationPhase >= 0 && interpolationPhase < 16);
    Interval interval;
    if (const int failure = PrepareInterval(interval, frameOut)) return failure;
    if (const int failure = PrepareAnalysis(inputFrame, interval.motionPrev, true, __func__)) return failure;
    PrintCost("SETPARA", watch.Lap());

    mDag.SubmitDag();
    PrintCost("SubmitDag", watch.Lap());
    // The nodes hold addresses within `interval`, which lives on this stack, so no return may be
    // put between SubmitDag and this wait.
    const int result = mDag.WaitFinish();
    PrintCost("WaitFinish", watch.Lap());
    if (result != FRC_OK) return FRC_FAIL(FRC_ERR_STATE, "mDag.WaitFinish() is error!!\n");

    KeepBorderedPlanes(interval);
    if (useMotionHistory.value) motionHistory.Push();
    return KeepHistograms();
}

int Engine::MCforLastInterpolation(uint8_t** frameOut)
{
    Interval interval;
    if (const int failure = PrepareInterval(interval, frameOut)) return failure;
    if (const int failure = mDag.InterpolateSerially()) return failure;
    // The flush brings no new frame to pair with the newest one. Emptying the histories sends
    // whatever comes next to the warm-up of a new stream.
    EmptyHistories();
    frameCount = 0;
    return FRC_OK;
}

// Sets the analysis branch to work on the new frame and the one before. The two frame slots are pushed here, before
// the nodes fill them; the motion slot is left for the caller to push.
int Engine::PrepareAnalysis(const Image420& inputFrame, const FrameMotion* previous, bool steadyState,
                            const char* procedure)
{
    // In a steady run the interpolation branch reads three fields while the analysis fills this
    // one, so the motion ring needs all 4 of its slots.
    FrameMotion* const motion = motionHistory.Head();
    Frame* const frame = frameHistory.Head();
    Frame* const temp = frameTemp.Head();
    Motion nullMotion;
    if (const int failure = ResetMotionSlot(motion, frameSize, blockSize.value, cellSize.value, procedure)) {
        return failure;
    }
    if (const int failure = ResetFrameSlot(frame, frameSize, procedure)) return failure;
    if (const int failure = ResetFrameSlot(temp, frameSize, procedure)) return failure;
    if (const int failure = CutNullMotion(nullMotionMemory.View(), motionSize, nullMotion, procedure)) return failure;

    SetHistogramParams(inputFrame);
    SetAnalysisFrameParams(inputFrame, *frame, *temp, *motion);
    // Get(0) is still the earlier frame because the pushes come after. Moved above this line, they
    // would pair the new frame with itself.
    SetMotionParams(*frameHistory.Get(0), *temp, *motion, previous, nullMotion, steadyState);
    frameHistory.Push();
    frameTemp.Push();
    return FRC_OK;
}

// Sets the interpolation branch to work on the newest interval that has a known successor.
int Engine::PrepareInterval(Interval& interval, uint8_t** frameOut, Caller procedure)
{
    // When frame 5 arrives, Get(0) is frame 4, so the interval runs from frame 2 to frame 3. Its
    // own motion is at Get(1), that of pair 1-2 at Get(2) and that of pair 3-4 at Get(0). This
    // holds only until the new frame is pushed, so MEMCMainProc calls this method before
    // PrepareAnalysis.
    const Frame* const imageNew = frameHistory.Get(1);
    const Frame* const imageOld = frameHistory.Get(2);
    FRC_CHECK_IN(procedure.function, imageNew && imageOld);
    const FrameMotion* const motionNext = interval.motionNext = motionHistory.Get(0);
    const FrameMotion* const motionCurr = interval.motionCurr = motionHistory.Get(1);
    const FrameMotion* const motionPrev = interval.motionPrev = motionHistory.Get(2);
    FRC_CHECK_IN(procedure.function, motionNext && motionCurr && motionPrev);

    interval.frameOut = frameOut;
    interval.newer = imageNew;
    interval.images[OLD] = imageOld->image420.View();
    interval.images[NEW] = imageNew->image420.View();
    // Consecutive intervals share a frame, so the two input buffers trade places. If frames 2 and
    // 3 filled buffers 0 and 1, interval 3-4 finds its earlier end in buffer 1 and gives buffer 0
    // to frame 4; interval 4-5 then has its earlier end in 0 and fills 1.
    interval.olderIsBordered = imageOld == borderedFrame;
    interval.inputSlots[OLD] = interval.olderIsBordered ? borderedSlot : OLD;
    interval.inputSlots[NEW] = interval.inputSlots[OLD] == OLD ? NEW : OLD;
    // The coming run overwrites buffer contents, so nothing is claimed to be held until
    // KeepBorderedPlanes is reached after a success.
    borderedFrame = nullptr;
    interval.indoor = motionCurr->indoorFlag || motionCurr->histSad > INDOOR_INTERVAL_HIST_SAD;
    interval.fallbackMode = fallbackDilator.mode.value;
    interval.settings = GetInterpolatorSettings();
    for (const int end : {OLD, NEW}) {
        if (const int failure = SharePlanes(interval.images[end], interval.planes[end], procedure)) return failure;
    }
    SetComParams(interval);
    return FRC_OK;
}

int Engine::KeepHistograms(Caller procedure)
{
    int error = CopyElements(prevHistogram, currHistogram, LUMA_LEVELS);
    if (error == 0) error = CopyElements(work->localStatsPrev, work->localStatsCurr, LOCAL_STATS_BYTES);
    return error == 0 ? FRC_OK : FRC_FAIL_FOR(procedure, FRC_ERR_STATE, "memcpy_s failed, err = %d\n", error);
}

void Engine::EmptyHistories()
{
    interpolationPhase = 0;
    frameHistory.Clear();
    motionHistory.Clear();
    // Frames are recognised by slot address, and a slot used again after Clear could match the old
    // address with another picture in it.
    borderedFrame = nullptr;
}

// Only a finished interval leaves its bordered planes whole.
void Engine::KeepBorderedPlanes(const Interval& interval)
{
    borderedFrame = interval.newer;
    borderedSlot = interval.inputSlots[NEW];
}

// A failed run stops wherever it happens to be. Nothing of it may stay, or the frames after it would depend on where.
void Engine::StartOver()
{
    // The GPU is drained first, so that no queued kernel still works on slots that the next frame
    // will take over.
    DrainGpu();
    EmptyHistories();
    mDag.motionEstimation.ForgetMotionHistory();
    frameCount = 0;
    indoorDectionFlag = 0;
}
