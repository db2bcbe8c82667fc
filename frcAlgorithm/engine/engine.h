#pragma once

#include <memory>
#include <optional>

#include "frcAlgorithm/common/memory/ring_buffer.h"
#include "frcAlgorithm/common/mutex.h"
#include "frcAlgorithm/engine/c_vorlane_dag.h"
#include "frcAlgorithm/engine/motion_detection.h"
#include "frcAlgorithm/engine/phase_table.h"
#include "frcAlgorithm/engine/work_buffers.h"
#include "frcAlgorithm/fallbackDetect/fallback_dilator.h"

constexpr int FRAME_HIST_CAPACITY = 5;
constexpr int FRAME_ESTIMATION_CAPACITY = 2;
constexpr int MOTION_HIST_CAPACITY = 4;

// The levels of a pyramid that goes down to a single pixel; 0 for a negative size.
int CountPyramidLevels(const Point<int>& size);

// The interval that a run interpolates, and what its nodes hold addresses of until the run has ended.
struct Interval {
    uint8_t** frameOut = nullptr;
    Image420 images[INTERVAL_ENDS];
    const Frame* newer = nullptr;
    int inputSlots[INTERVAL_ENDS] = {OLD, NEW};  // which of the input buffers holds each end's bordered planes
    bool olderIsBordered = false;                // they hold the earlier end's from the interval before
    CLAddr planes[INTERVAL_ENDS][PLANES];
    const FrameMotion* motionPrev = nullptr;  // of the pair before it, its own, and the pair after it
    const FrameMotion* motionCurr = nullptr;
    const FrameMotion* motionNext = nullptr;
    bool indoor = false;
    uint8_t fallbackFlag = 0;
    int16_t fallbackMean[INTERPOLATED_FRAMES] = {};
    int fallbackMode = 0;
    InterpolatorSettings settings{};
};

// Owns all that lives from algoInit to algoDestroy. There can be only one, because the worker pool, the allocator
// and the GPU context belong to the process. For the host's thread.
class Engine : NonCopyable {
public:
    Engine() = default;
    ~Engine();

    // `inputSize` and `padFlag` must be set. Whatever the result, Uninitialize must follow.
    int Initialize(const Point<int>& alignedFrameSize, float frcRate);
    // Also ends the allocator's registration; only the destructor may follow.
    int Uninitialize();

    // Takes a frame of the processing size; one without luma is the flush. From the fifth frame on, and in a flush
    // after the fourth, fills the three `frameOut` with tight NV12 of the input size. After a failure they hold
    // nothing of use and the stream starts over.
    int Process2(const Image420& inputFrame, bool, uint8_t** frameOut);
    // Forgets the stream, so that the next frame is the first of a new one. Process2 does so after its own failures;
    // the C interface after a frame that failed outside it.
    void StartOver();

    void ResetFrameNo();

    // Watches the window at (x, y), moved inside the tight `luma` plane; no entry point calls it. The caller clears
    // `*result`, and motion sets it to 1. A sequence starts anew after that, and whenever something else has changed
    // `frameCount`. A frame is skipped for bad arguments, for lack of memory and without `padFlag`: it is not counted,
    // nor is the next one, which only renews the reference window. Always FRC_OK.
    int MotionDetection(int32_t x, int32_t y, const uint8_t* luma, int32_t frameWidth, int32_t frameHeight,
                        int32_t* result);
    // 1 for motion, else 0. Remembers a suspect frame for the next call.
    int OutdoorDecision(int metric, int maxResult);

    // For SetupOpenCL.
    int InitializeCLKernel(GpuContext* context) const;
    int InitializeCLBuffer(GpuContext* context);

    // Shared with the C interface, which uses them between frames.
    int32_t frameCount = 0;
    int32_t padFlag = 0;  // the input is smaller than the processing size
    Point<int> inputSize{};
    Point<int> maxFrameSize{};
    const uint8_t* downScaleYPtr = nullptr;  // what the histograms are taken from when padFlag is set
    Point<int> downScaleSize{};
    int32_t indoorDectionFlag = 0;
    std::optional<WorkBuffers> work;

private:
    friend class StageRig;  // of the benchmarks, which run single nodes on a live interval

    // Start-up.
    int LoadGpuProgram();
    int Realloc(const Point<int>& maxFrameSize);
    int CheckSettings() const;
    int InitializeGlobalMemory();

    // The three procedures of a frame, and their steps.
    int RunProcedure(const Image420& inputFrame, uint8_t** frameOut);
    int MeForFirstFourFrame(const Image420& inputFrame);
    int MEMCMainProc(const Image420& inputFrame, uint8_t** frameOut);
    int MCforLastInterpolation(uint8_t** frameOut);
    int TakeFirstFrame(const Image420& inputFrame);
    int AnalyseSerially(const Image420& inputFrame);
    int PrepareAnalysis(const Image420& inputFrame, const FrameMotion* previous, bool steadyState,
                        const char* procedure);
    int PrepareInterval(Interval& interval, uint8_t** frameOut, Caller procedure = {});
    int KeepHistograms(Caller procedure = {});
    void EmptyHistories();
    void KeepBorderedPlanes(const Interval& interval);

    // Node wiring.
    void SetHistogramParams(const Image420& inputFrame);
    void SetAnalysisFrameParams(const Image420& inputFrame, Frame& frame, Frame& temp, FrameMotion& motion);
    void SetMotionParams(const Frame& older, const Frame& newer, FrameMotion& motion, const FrameMotion* previous,
                         const Motion& nullMotion, bool steadyState);
    void SetComParams(Interval& interval);
    void SetInputParams(const Interval& interval, int end);
    const InputBuffers& BorderedInput(const Interval& interval, int end) const
    {
        return work->inputs[interval.inputSlots[end]];
    }
    void SetVectorChainParams(const Interval& interval, int direction);
    void SetFrameVectorParams(Interval& interval, int frame);
    void SetFramePictureParams(const Interval& interval, int frame);
    InterpolatorSettings GetInterpolatorSettings() const { return referenceInterpolator.GetFixedParams(); }

    // The motion detector's steps. One that fails has made no decision.
    int DetectInFrame(const Matrix<const uint8_t>& plane, Point<int> corner, int32_t* result);
    int ChooseDetectionMode(const Matrix<const uint8_t>& plane, Point<int> corner);
    int ResumeDetection(const Matrix<const uint8_t>& plane, Point<int> corner);
    int TakeReferenceWindow(const Matrix<const uint8_t>& plane, Point<int> corner);
    int OutdoorDetection(uint32_t* ref, const uint32_t* cur, int32_t* result);
    int CorrectAndDetect(int32_t* result);
    int IndoorDetection(uint32_t* ref, const uint32_t* cur, int32_t* result);
    bool SadMotionHysteresis(int diff);
    bool EdgeMotionHysteresis(int edge);
    static int GetCumulativeHistogram(const uint32_t* window, int32_t* cum);
    static int HistogramCorrection(const int32_t* refCum, const int32_t* curCum, const uint32_t* window, uint32_t* out);

    // Settings; nothing changes them after start-up.
    NumericVar<Point<int>> blockSize{{4, 4}, {32, 32}, {16, 16}};
    NumericVar<Point<int>> cellSize{{2, 2}, {32, 32}, {8, 8}};
    NumericVar<int> upconversionFactor{1, 1024, 4};
    NumericVar<short> blendWeight{0, 128, 51};
    BoolSwitchOn useMotionHistory;
    FallbackDilator fallbackDilator;
    CReferenceInterpolator referenceInterpolator;
    int8_t interpolationPhase = 0;  // in sixteenths, added to every frame's phase
    int32_t localStatsCount = 3;

    // Geometry.
    bool isAllocated = false;
    Point<int> frameSize{};   // the processing size: the input's, rounded up to whole blocks
    Point<int> motionSize{};  // in blocks
    Point<int> finesize{};    // in cells
    Point<int> cellSizeCopy{};
    Point<int> lastFrameSize{-1, -1};
    Point<int> lastBlockSize = blockSize.value;
    Point<int> lastCellSize = cellSize.value;
    Phase phases[INTERPOLATED_FRAMES] = {};

    // What carries over from frame to frame.
    RingBuffer<Frame> frameHistory;
    // The frame whose bordered planes the input buffers of `borderedSlot` hold, after an interval that succeeded.
    // That frame is the earlier end of the next interval.
    const Frame* borderedFrame = nullptr;
    int borderedSlot = NEW;
    RingBuffer<Frame> frameTemp;  // the newest frames as motion estimation sees them
    RingBuffer<FrameMotion> motionHistory;
    int32_t prevHistogram[LUMA_LEVELS] = {};
    int32_t currHistogram[LUMA_LEVELS] = {};
    int32_t histSadAverage = 0;
    int32_t warmupSadSum = 0;  // the running value behind the fallback flag
    MotionDetectorState detector;

    MotionMemory nullMotionMemory;
    Downsample2XSpaceTent downsample2XSpaceTent;
    std::shared_ptr<nuv::Buffer> gpuLumaBuffers[INTERPOLATED_FRAMES][CANDIDATES + 1];
    std::unique_ptr<uint8_t[]> programImage;
    Mutex engineMutex;
    CVorlaneDag mDag;
};
