// The C interface; include/vorlane.h is its contract.
#include "vorlane.h"

#include <unistd.h>

#include <utility>

#include "frcAlgorithm/common/cost_timer.h"
#include "frcAlgorithm/common/float_environment.h"
#include "frcAlgorithm/dag/status_machine.h"
#include "frcAlgorithm/engine/engine.h"
#include "frcAlgorithm/kestavaPara/debug_aids.h"
#include "frcAlgorithm/kestavaPara/frame_input.h"
#include "frcAlgorithm/kestavaPara/kestava_param.h"
#include "frcAlgorithm/nuv/source/debug_flag.h"
#include "frcAlgorithm/nuv/source/opencl_runtime.h"
#include "platform/cpu_affinity.h"

// The steps of an entry point log under its name.
#define INIT_FAIL(...) FRC_FAIL_FOR(Caller("algoInit"), __VA_ARGS__)
#define PROCESS_FAIL(...) FRC_FAIL_FOR(Caller("algoProcess"), __VA_ARGS__)

namespace {

constexpr const char* VERSION = "KTR_V403";
constexpr uint32_t CALLS_WITHOUT_OUTPUT = 4;

// The one stream. A handle is only ever compared with its context, so a stale one does no harm.
Engine* g_engineG = nullptr;
KestavaParam* g_context = nullptr;
qka_algo_mem_allocator_v2_t allocatorG;
// The process that started the stream. A child forked from it inherits the records but none of the threads, and the
// locks that those held at the fork stay taken in the child for ever.
pid_t g_streamProcess = 0;

bool IsInherited()
{
    return g_engineG && g_streamProcess != getpid();
}

int CheckInitArguments(void** handle, const AlgoInitParam* param, const qka_algo_mem_allocator_v2_t* allocator)
{
    const auto isWidth = [](int width) { return width == 1280 || width == 1920; };
    if (!param) return INIT_FAIL(FRC_ERR_ARGUMENT, "param is nullptr,error\n");
    if (!isWidth(param->frameWidth) || !isWidth(param->frameWidth2)) {
        return INIT_FAIL(FRC_ERR_ARGUMENT, "Invalid param->frameWidth = %d", param->frameWidth);
    }
    if (param->frameHeight != 720 && param->frameHeight != 1080) {
        return INIT_FAIL(FRC_ERR_ARGUMENT, "Invalid param->frameHeight = %d", param->frameHeight);
    }
    if (param->frcRate != 4.0f) return INIT_FAIL(FRC_ERR_ARGUMENT, "Invalid param->frcRate = %f", param->frcRate);
    if (!allocator) return INIT_FAIL(FRC_ERR_ARGUMENT, "allocator is null!\n");
    if (!handle) return INIT_FAIL(FRC_ERR_ARGUMENT, "handle is null!\n");
    return FRC_OK;
}

int CreateContext(const AlgoInitParam& param)
{
    GetDebugFlag();
    g_context = new (std::nothrow) KestavaParam;
    if (!g_context) return INIT_FAIL(FRC_ERR_MEMORY, "[%s][%d]cxt_ptr malloc is error!\n", "algoInit", __LINE__);
    g_context->printLog = ReadDebugFlag("vendor.kestava.printLog");
    g_context->isDumpImg = ReadDebugFlag("vendor.kestava.isDumpImg");
    g_context->width = param.frameWidth;
    g_context->height = param.frameHeight;
    return g_context->CreateInnerBuffer(&allocatorG) == FRC_OK ? FRC_OK : FRC_ERR_ARGUMENT;
}

int CreateEngine(const AlgoInitParam& param)
{
    g_engineG = new (std::nothrow) Engine;
    if (!g_engineG) return INIT_FAIL(FRC_ERR_GENERAL, "overflow!!:");
    const Point<int> alignedSize = ScaleSize(g_context->Size(), point(BLOCK_SIDE), FRC_ROUND_UP) * BLOCK_SIDE;
    g_engineG->inputSize = g_context->Size();
    g_engineG->padFlag = alignedSize != g_context->Size();

    const Stopwatch watch;
    if (const int failure = g_engineG->Initialize(alignedSize, param.frcRate)) {
        return INIT_FAIL(failure, "algoInit is error!\n");
    }
    LogAndPrintCost("initialize_", watch.Milliseconds(), "algoInit");
    return FRC_OK;
}

// The process-wide objects outlive every stream and are never destroyed, since a host may still destroy its stream
// from an exit handler or a static destructor of its own. What they hold is given back only where nothing can use it
// any more: as the library is unloaded, or as the process exits without a stream. A forked child leaves it to the
// process that started the driver. Made once the driver has started, so that at exit it goes before the driver's own
// teardown.
struct ProcessWideRelease {
    ~ProcessWideRelease()
    {
        if (g_engineG || OpenCL::StartedInAnotherProcess()) return;
        OpenCL::GetInstance()->Release();
        CAlgoStatusMachine::GetSingleton().ReleaseEntries();
    }
};

// Whatever the result, TearDown undoes it.
int StartUp(const AlgoInitParam& param, const qka_algo_mem_allocator_v2_t& allocator)
{
    allocatorG = allocator;
    if (const int refusal = nuv::CMMAllocator::RegisterAllocator(&allocatorG)) return refusal;
    if (!nuv::CMMAllocator::GetSingleton()) return FRC_ERR_MEMORY;
    try {
        const int failure = CreateContext(param);
        const int result = failure ? failure : CreateEngine(param);
        if (OpenCL::Exists()) static const ProcessWideRelease release;
        return result;
    } catch (const std::bad_alloc&) {
        return INIT_FAIL(FRC_ERR_MEMORY, "out of memory!!!");
    }
}

void TearDown()
{
    if (g_context) g_context->ReleaseInnerBuffer(&allocatorG);
    delete std::exchange(g_context, nullptr);
    if (g_engineG) {
        g_engineG->Uninitialize();
    } else {
        nuv::CMMAllocator::UnRegisterAllocator();
    }
    delete std::exchange(g_engineG, nullptr);
}

int CheckOutputs(const KestavaParam& ctx, const AlgoProcessParam& param)
{
    if (!AllSet(param.frameOut[0], param.frameOut[1], param.frameOut[2])) {
        return PROCESS_FAIL(FRC_ERR_GENERAL, "out buffer is null error!\n");
    }
    if (param.outputStride < ctx.width || param.outputUvRow < ctx.height) {
        return PROCESS_FAIL(FRC_ERR_ARGUMENT, "Invalid outputStride = %d or outputUvRow = %d for %dx%d frames\n",
                            param.outputStride, param.outputUvRow, ctx.width, ctx.height);
    }
    // Their copies run at the same time, and would race for the bytes that they share.
    if (ctx.OutputsOverlap(param)) return PROCESS_FAIL(FRC_ERR_ARGUMENT, "the output frames overlap\n");
    // Nor may they meet a block of the library's, which the engine and the copies themselves use at the same time.
    for (int k = 0; k < INTERPOLATED_FRAMES; ++k) {
        if (ctx.OutputMeetsHeldBlock(param, k)) {
            return PROCESS_FAIL(FRC_ERR_ARGUMENT, "output frame %d lies in the library's own memory\n", k);
        }
    }
    return FRC_OK;
}

// For a frame that failed after the stream had taken it in.
int StartOver(KestavaParam& ctx, int failure)
{
    g_engineG->StartOver();
    ctx.frameNumCount = 0;
    return failure;
}

// Lays `view` over the host's frame, or over a padded copy of it.
int PrepareInput(KestavaParam& ctx, const AlgoProcessParam& param, Image420& view)
{
    Engine& engine = *g_engineG;
    uint8_t* const luma = param.inputFrame;
    uint8_t* const chroma = luma + param.inputUvOffset;
    // The padding and the engine read it on the workers while they write the library's own blocks.
    if (ctx.InputMeetsHeldBlock(param)) {
        return PROCESS_FAIL(FRC_ERR_ARGUMENT, "the input frame lies in the library's own memory\n");
    }
    if (ctx.isDumpImg) DumpImage("yuvIn", luma, Area(ctx.Size()));
    if (!engine.padFlag) {
        view = ViewNv12(luma, chroma, engine.maxFrameSize);
        return FRC_OK;
    }
    uint8_t* const padded = engine.work->paddedInput;
    const PaddedInput input{
        luma, chroma, ctx.Size(), padded, engine.maxFrameSize.y, TightView(ctx.downScaleYFramePtr, ctx.downScaleSize)};
    static_assert(CHostSteps::PARTS == 3);
    if (ctx.steps.Run<PaddedInput, PreparePaddedInput>(input) != 0) {
        return StartOver(ctx, PROCESS_FAIL(FRC_ERR_MEMORY, "memcpy error!!\n"));
    }
    view = ViewNv12(padded, padded + Area(engine.maxFrameSize), engine.maxFrameSize);
    engine.downScaleYPtr = ctx.downScaleYFramePtr;
    engine.downScaleSize = ctx.downScaleSize;
    return FRC_OK;
}

int RunEngine(KestavaParam& ctx, const Image420& inputFrame)
{
    const Stopwatch watch;
    const int result = g_engineG->Process2(inputFrame, false, ctx.tmpInnerBuf);
    FRC_LOG_FOR(Caller("algoProcess"), LEVEL_INFO, "%s Processed %d frames, cost time = %.3lf ms\n",
                "engineG.Process2(inputFrame, false, frameOut)", g_engineG->frameCount, watch.Milliseconds());
    ctx.frameNumCount = result == FRC_OK ? ctx.frameNumCount + 1 : 0;
    return result;
}

int DeliverOutputs(KestavaParam& ctx, const AlgoProcessParam& param)
{
    constexpr const char* DUMP_NAMES[] = {"Out0", "Out1", "Out2"};
    const int result = ctx.CopyInnerBufferToOut(&param);
    if (result != FRC_OK) return StartOver(ctx, result);
    for (int k = 0; ctx.isDumpImg && k < INTERPOLATED_FRAMES; ++k) {
        DumpImage(DUMP_NAMES[k], ctx.tmpInnerBuf[k], ctx.FrameBytes());
    }
    return result;
}

}  // namespace

int algoInit(void** handle, const AlgoInitParam* param, qka_algo_mem_allocator_v2_t* allocator)
{
    const DefaultFloatEnvironment environment;
    FRC_LOGI("algoInit version [%s]!\n", VERSION);
    if (const int refusal = CheckInitArguments(handle, param, allocator)) return refusal;
    if (g_engineG) return FRC_FAIL(FRC_ERR_STATE, "an engine exists already, call algoDestroy first\n");
    if (OpenCL::StartedInAnotherProcess()) {
        return FRC_FAIL(FRC_ERR_STATE, "the GPU driver was started by another process, and a forked child cannot "
                                       "start it again: start streams in a process that has not forked since\n");
    }
    if (const int failure = StartUp(*param, *allocator)) {
        TearDown();
        return failure;
    }
    g_streamProcess = getpid();
    *handle = g_context;
    FRC_LOGI("algoInit is success!\n");
    return FRC_OK;
}

int algoProcess(void* handle, AlgoProcessParam* param)
{
    if (!param) return FRC_FAIL(FRC_ERR_ARGUMENT, "param is nullptr,error\n");
    const Stopwatch watch;
    if (!g_engineG) return FRC_FAIL(FRC_ERR_ARGUMENT, "g_engineG is nullptr,error\n");
    if (IsInherited()) {
        return FRC_FAIL(FRC_ERR_STATE, "the stream belongs to process %d, of which this one is a forked child\n",
                        static_cast<int>(g_streamProcess));
    }
    const DefaultFloatEnvironment environment;
    FRC_LOGI("frameOut [%p]\n", static_cast<void*>(param->frameOut));
    if (param->inputFrame) ++g_engineG->frameCount;
    platform::PinCallingThread(CPU_AFFINITY_MASK);
    if (handle != g_context) return FRC_FAIL(FRC_ERR_ARGUMENT, "%s,%d,input para is error!\n", __func__, __LINE__);

    KestavaParam& ctx = *g_context;
    const bool outputIsDue = ctx.frameNumCount >= CALLS_WITHOUT_OUTPUT;
    Image420 view = ViewNv12(nullptr, nullptr, g_engineG->maxFrameSize);
    int result = outputIsDue ? CheckOutputs(ctx, *param) : FRC_OK;
    if (result == FRC_OK && param->inputFrame) result = PrepareInput(ctx, *param, view);
    if (result == FRC_OK) result = RunEngine(ctx, view);
    if (result != FRC_OK) return result;

    if (outputIsDue) result = DeliverOutputs(ctx, *param);
    if (!param->inputFrame) {
        FRC_LOGI("last frame frameNumCount reset\n");
        ctx.frameNumCount = 0;
        g_engineG->indoorDectionFlag = 0;
    }
    LogAndPrintCost("algoProcess_COST_TIME", watch.Milliseconds());
    return result;
}

int algoDestroy(void** handle)
{
    // What a forked child inherited is only forgotten: touching it could wait for ever on a lock of its parent's.
    if (IsInherited()) {
        g_engineG = nullptr;
        g_context = nullptr;
        return FRC_OK;
    }
    const DefaultFloatEnvironment environment;
    FRC_LOGI("enter!!! %s\n", __func__);
    if (!g_engineG) return FRC_FAIL(FRC_OK, "g_engineG is nullptr,error\n");
    if (!handle || *handle != g_context) {
        return FRC_FAIL(FRC_ERR_ARGUMENT, "%s,%d,cxt_ptr is null, error!\n", __func__, __LINE__);
    }
    TearDown();
    return FRC_OK;
}

void resetFrameNo()
{
    if (!g_engineG) return FRC_LOGE("g_engineG is nullptr,error\n");
    g_engineG->ResetFrameNo();
}

int motionDetectionProcess()
{
    return FRC_FAIL(FRC_OK, "motionDetectionProcess is not use!\n");
}

int DeflickerInit()
{
    return FRC_OK;
}

int DeflickerProcess()
{
    return FRC_OK;
}

int DeflickerDeinit()
{
    return FRC_OK;
}
