// Start-up and teardown.
#include "frcAlgorithm/engine/engine.h"

#include "frcAlgorithm/dag/running_queue.h"
#include "frcAlgorithm/engine/program_file.h"
#include "frcAlgorithm/engine/setup_opencl.h"
#include "frcAlgorithm/imglib/matrix_ops.h"
#include "frcAlgorithm/nuv/source/opencl_runtime.h"

namespace {

constexpr int maxPyramidLevels = 6;

// What motion storage is allocated for. The settings' whole ranges would take 16 times as much, and they never leave
// their defaults.
constexpr Point<int> MinBlockSize()
{
    return point(BLOCK_SIDE);
}

// Equal to the minimum, so motion storage is laid out for a single block size.
constexpr Point<int> MaxBlockSize()
{
    return point(BLOCK_SIDE);
}

constexpr Point<int> MinCellSize()
{
    return point(CELL_SIDE);
}

int ReallocSlot(Frame* p, const Point<int>& maxFrameSize)
{
    FRC_CHECK_IN("Realloc", p->pyramid.Realloc(maxPyramidLevels, maxFrameSize, FRC_SIZE_ROUNDING));
    FRC_CHECK_IN("Realloc", p->image420.Realloc(maxFrameSize));
    return FRC_OK;
}

int ReallocSlot(FrameMotion* p, const Point<int>& maxFrameSize)
{
    FRC_CHECK_IN("Realloc", p->fwd.Realloc(maxFrameSize, MinBlockSize(), MaxBlockSize(), MinCellSize()));
    FRC_CHECK_IN("Realloc", p->bck.Realloc(maxFrameSize, MinBlockSize(), MaxBlockSize(), MinCellSize()));
    return FRC_OK;
}

// Push serves here only to walk Head over each slot, so the ring must already have been given this
// capacity. Clear then brings size() back to 0, which the frame procedures read as the number of
// frames or motion fields seen; otherwise the first real frame would pass for a later one.
template <class T>
int ReallocSlots(RingBuffer<T>& ring, int capacity, const Point<int>& maxFrameSize)
{
    for (int slot = 0; slot < capacity; ++slot, ring.Push()) {
        T* const p = ring.Head();
        FRC_CHECK_IN("Realloc", p != nullptr);
        if (const int failure = ReallocSlot(p, maxFrameSize)) return failure;
    }
    ring.Clear();
    return FRC_OK;
}

}  // namespace

// The body runs before any member is destroyed, so the workers have stopped by the time mDag and
// the buffers its nodes refer to go away.
Engine::~Engine()
{
    CRunningQueue::GetSingleton().Stop();
}

// CheckSettings reads the isAllocated and finesize set before it, and InitializeGlobalMemory takes
// the buffer sizes from the geometry and the phases from upconversionFactor, so the order matters.
// A failure returns at once and undoes nothing, which is why Uninitialize has to follow even then.
int Engine::Initialize(const Point<int>& alignedFrameSize, float frcRate)
{
    const Mutex::Autolock lock(&engineMutex);
    if (const int failure = LoadGpuProgram()) return failure;
    // The result is not looked at here: isAllocated stays false unless Realloc gets through its
    // allocations, and CheckSettings turns that into the error.
    Realloc(alignedFrameSize);

    frameSize = alignedFrameSize;
    motionSize = GetMotionSize(frameSize, blockSize.value);
    finesize = GetFineSize(frameSize, blockSize.value, cellSize.value);
    FRC_LOGI("frameSize.x: %d,frameSize.y:%d\n", frameSize.x, frameSize.y);
    FRC_LOGI("motionSize.x: %d,motionSize.y:%d\n", motionSize.x, motionSize.y);
    FRC_LOGI("finesize.x: %d,finesize.y:%d\n", finesize.x, finesize.y);
    cellSizeCopy = cellSize.value;
    upconversionFactor.Set(static_cast<int>(frcRate));
    fallbackDilator.Update(0);
    indoorDectionFlag = 0;

    if (const int failure = CheckSettings()) return failure;
    if (SetupOpenCL(*this, &pCtxVorlane) != CL_SUCCESS) return FRC_FAIL(FRC_ERR_STATE, "setupOpenCL return error!\n");
    if (const int failure = InitializeGlobalMemory()) {
        return FRC_FAIL(failure, "initializeGlobalMemory return error!\n");
    }
    if (CRunningQueue::GetSingleton().Start(WORKER_THREAD_NUM) != FRC_OK) {
        return FRC_FAIL(FRC_ERR_STATE, "create running queue failed!!!");
    }
    return mDag.CreateDag();
}

// The runtime object takes a program only at its first use, so it is left alone until there is one to give.
int Engine::LoadGpuProgram()
{
    const int size = GetFileSize(GPU_PROGRAM_PATH);
    programImage.reset(new (std::nothrow) uint8_t[size]);
    if (!programImage) return FRC_FAIL_FOR(Caller("Initialize"), FRC_ERR_MEMORY, "out of memory!!!");
    if (!ReadFile(GPU_PROGRAM_PATH, programImage.get(), size)) return FRC_ERR_STATE;
    // Allocating zero bytes does not give a null pointer, so the test on programImage does not
    // catch an empty file.
    if (size == 0) return FRC_FAIL(FRC_ERR_STATE, "%s is empty\n", GPU_PROGRAM_PATH);
    if (!MatchesSeal(GPU_PROGRAM_PATH, programImage.get(), size)) return FRC_ERR_STATE;

    const OpenCL& gpu = *OpenCL::GetInstance(true, programImage.get(), size);
    if (gpu.commandQueue && gpu.program && gpu.status == CL_SUCCESS) return FRC_OK;
    return FRC_FAIL(FRC_ERR_STATE, "no OpenCL device can run %s, status %d\n", GPU_PROGRAM_PATH, gpu.status);
}

int Engine::Realloc(const Point<int>& maxFrameSize)
{
    // Zeroed first and set again as the last step, so that after a failure the member does not
    // claim a size the storage may lack. The parameter hides the member, hence the `this->`.
    this->maxFrameSize = {};
    FRC_CHECK(downsample2XSpaceTent.Realloc(maxFrameSize));
    FRC_CHECK(frameHistory.Realloc(FRAME_HIST_CAPACITY));
    FRC_CHECK(frameTemp.Realloc(FRAME_ESTIMATION_CAPACITY));
    if (const int failure = ReallocSlots(frameHistory, FRAME_HIST_CAPACITY, maxFrameSize)) return failure;
    if (const int failure = ReallocSlots(frameTemp, FRAME_ESTIMATION_CAPACITY, maxFrameSize)) return failure;
    FRC_CHECK(motionHistory.Realloc(MOTION_HIST_CAPACITY));
    if (const int failure = ReallocSlots(motionHistory, MOTION_HIST_CAPACITY, maxFrameSize)) return failure;
    FRC_CHECK(mDag.GetMeRealloc(maxPyramidLevels, maxFrameSize, MinBlockSize(), MaxBlockSize()));
    FRC_CHECK(nullMotionMemory.Realloc(maxFrameSize, MinBlockSize()));
    // Filled once, for the largest frame. PrepareAnalysis only cuts the part it needs, so nothing
    // may write to this field afterwards.
    FRC_CHECK(MatrixSet(nullMotionMemory.vector(), nullVector));
    FRC_CHECK(MatrixSet(nullMotionMemory.quality(), FRC_FIXED_QUALITY_WORST));
    isAllocated = true;
    this->maxFrameSize = maxFrameSize;
    return FRC_OK;
}

int Engine::CheckSettings() const
{
    const auto refuse = [](const char* reason) {
        return FRC_FAIL_FOR(Caller("Initialize"), FRC_ERR_STATE, "%s\n", reason);
    };
    if (!isAllocated) return refuse("The algorithm was not successfully initialized, processing is disabled");
    if (!FitsIn(cellSize.value, blockSize.value)) {
        return refuse("Motion Estimation: <cellSize> should be less or equal than <blockSize>");
    }
    // The fit is tested first so that the message names the right cause. The defaults pass both
    // tests: a 16 by 16 block holds 2 by 2 cells of 8 by 8.
    if (finesize == point(0)) return refuse("Motion Estimation: <blockSize> should be multiple of <cellSize>");
    return FRC_OK;
}

int Engine::InitializeGlobalMemory()
{
    if (const int failure = work.emplace().Allocate({frameSize, motionSize, finesize, padFlag})) return failure;
    const int upconversionFactor = this->upconversionFactor.value;
    FRC_CHECK(upconversionFactor > 0);
    // Steps count from 1: with a factor of 4, the three frames get steps 1, 2 and 3 of 4.
    for (int j = 0; j < INTERPOLATED_FRAMES; ++j) {
        phases[j] = MakePhase(j + 1, upconversionFactor, interpolationPhase, blendWeight.value);
    }
    return FRC_OK;
}

// Memory goes last: neither a queued kernel nor an OpenCL object may outlive it.
int Engine::Uninitialize()
{
    const Mutex::Autolock lock(&engineMutex);
    // The context is still null when Initialize failed before SetupOpenCL had made one, and then
    // the drain is skipped.
    if (pCtxVorlane) DrainGpu();
    CleanupOpenCL(pCtxVorlane);
    pCtxVorlane = nullptr;
    work.reset();
    programImage.reset();
    nuv::CMMAllocator::UnRegisterAllocator();
    return FRC_OK;
}

// Takes no lock; MotionDetection calls it while holding engineMutex. The next detector call then
// counts its frame as 1 and chooses its mode anew.
void Engine::ResetFrameNo()
{
    FRC_LOGI("%s(), frameCount is %d before reset", __func__, frameCount);
    frameCount = 0;
}
