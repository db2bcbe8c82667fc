/*
 * Builds the GPU side of an engine: a table describes each kernel by its slot in the context, its
 * name and its work sizes, and one loop creates them all from it. The luma planes come next, made
 * as engine-owned buffers whose GPU addresses go into the context. The new context is held by a
 * unique_ptr until both steps succeed, and only then handed to the caller, who gives it back
 * through CleanupOpenCL.
 */
#include "frcAlgorithm/engine/setup_opencl.h"

#include <array>

namespace {

// What is logged when there is no memory for one of a frame's four kernels.
constexpr const char* NO_FRAME_KERNEL[INTERPOLATED_FRAMES][4] = {
    {"kernelIndoorFrame1 is null!", "kernelOutdoorFrame1 is null!", "kernelOriFrame1 is nullptr!",
     "kernelFuzzyFinalFrame1 is nullptr!"},
    {"kernelIndoorFrame2 is nullptr!", "kernelOutdoorFrame2 is nullptr!", "kernelOriFrame2 is nullptr ",
     "kernelFuzzyFinalFrame2 is nullptr!"},
    {"kernelIndoorFrame3 = nullptr", "kernelOutdoorFrame3 is null", "kernelOriFrame3 =null!",
     "kernelFuzzyFinalFrame3 = null "},
};

// `wrapper` points at a member of the context, so a table must not outlive it.
struct KernelSlot {
    std::unique_ptr<NDKernel>* wrapper;
    const char* name;
    NDRange global;
    NDRange local;
    const char* noMemory;
};

// The two null-SAD kernels, then the four of each frame.
constexpr int KERNEL_SLOTS = 2 + 4 * INTERPOLATED_FRAMES;

std::array<KernelSlot, KERNEL_SLOTS> KernelTable(GpuContext& context, Point<int> cells)
{
    const NDRange eachCell(cells.x, cells.y);
    std::array<KernelSlot, KERNEL_SLOTS> table = {{
        {&context.computeNullSAD, "computeNullSadNew", eachCell, {16, 16}, "computeNullSAD is nullptr! "},
        {&context.computeOutDoorNullSAD,
         "computeOutDoorSadSumAndNullSad",
         eachCell,
         {16, 16},
         "computeOutDoorNullSAD is nullptr! "},
    }};
    // Blocks straddle the cells, so there is one more each way: 120 x 68 cells make 121 x 69
    // blocks. The candidate kernels widen that by CANDIDATES, and kernelOri has CELL_SIDE rows of
    // work for each row of blocks.
    const Point<int> blocks = cells + point(1);
    const NDRange eachCandidate(CANDIDATES * blocks.x, blocks.y);
    // The two entries above and four a frame must fill KERNEL_SLOTS exactly: one fewer would leave
    // a null `wrapper` for InitializeCLKernel to dereference, one more would write past the table.
    KernelSlot* slot = &table[2];
    for (int j = 0; j < INTERPOLATED_FRAMES; ++j) {
        FrameKernels& frame = context.frames[j];
        const char* const* noMemory = NO_FRAME_KERNEL[j];
        *slot++ = {&frame.kernelIndoor, "blendCellNew", eachCandidate, {64, 4}, noMemory[0]};
        *slot++ = {&frame.kernelOutdoor, "blendCellNewOut", eachCandidate, {64, 4}, noMemory[1]};
        *slot++ = {&frame.kernelOri, "blendCellOri", {blocks.x, CELL_SIDE * blocks.y}, {32, 4}, noMemory[2]};
        *slot++ = {&frame.kernelFuzzyFinal, "fuzzyFinal", {blocks.x, blocks.y}, {8, 8}, noMemory[3]};
    }
    return table;
}

}  // namespace

// Every kernel is tried, so that the log names all that the program lacks.
int Engine::InitializeCLKernel(GpuContext* context) const
{
    int result = FRC_OK;
    for (const KernelSlot& slot : KernelTable(*context, finesize)) {
        auto* kernel = new (std::nothrow) NDKernel;
        // The slot owns the kernel before it is set up, so one that fails is still freed with the
        // context.
        slot.wrapper->reset(kernel);
        if (!kernel) return FRC_FAIL(FRC_ERR_GENERAL, "pCtxVorlane->%s\n", slot.noMemory);
        if (kernel->NDKernelSet(slot.name, slot.global, slot.local) != CL_SUCCESS) result = FRC_ERR_GENERAL;
    }
    return result;
}

// With 120 x 68 cells of 16 pixels a candidate has 1936 * 1104 = 2137344 bytes and the crossfade
// twice that.
int Engine::InitializeCLBuffer(GpuContext* context)
{
    // The candidates are bytes; the crossfade, the last buffer of a frame, has 16-bit samples.
    const size_t pixels = Area((finesize + point(1)) * cellSizeCopy.x);
    for (int j = 0; j < INTERPOLATED_FRAMES; ++j) {
        for (int i = 0; i <= CANDIDATES; ++i) {
            std::shared_ptr<nuv::Buffer>& buffer = gpuLumaBuffers[j][i];
            const bool isCandidate = i < CANDIDATES;
            CLAddr& plane = isCandidate ? context->frames[j].candMem[i] : context->frames[j].oriMem;
            const size_t size = isCandidate ? pixels : sizeof(int16_t) * pixels;
            if (const int failure = CreateOwnedBuffer(size, buffer, {})) return failure;
            if (const int failure = ShareWithGpu(buffer->GetData(), size, plane, {})) return failure;
        }
    }
    return FRC_OK;
}

int SetupOpenCL(Engine& engine, GpuContext** out)
{
    *out = nullptr;
    std::unique_ptr<GpuContext> context(new (std::nothrow) GpuContext);
    if (!context) return FRC_FAIL(CL_INVALID_CONTEXT, "opencl allocate buffer failed!");
    if (const int failure = engine.InitializeCLKernel(context.get())) {
        return FRC_FAIL(failure, "OpenCL initializeKernel failed!");
    }
    if (const int failure = engine.InitializeCLBuffer(context.get())) {
        return FRC_FAIL(failure, "OpenCL initializeBuffer failed!");
    }
    *out = context.release();
    return CL_SUCCESS;
}

// The planes' memory is not freed here: gpuLumaBuffers in the engine holds it.
int CleanupOpenCL(GpuContext* phandleOpenCL)
{
    if (!phandleOpenCL) return FRC_FAIL(CL_INVALID_CONTEXT, "[GPU]: cleanOpencl input phandleOpenCL is nullptr.\n");
    phandleOpenCL->ReleaseKernels();
    delete phandleOpenCL;
    return CL_SUCCESS;
}
