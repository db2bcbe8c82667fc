/*
 * Allocates the work buffers for one frame geometry and stores their addresses in the members of
 * WorkBuffers. WorkMemory keeps the blocks and buffers alive, so the members are plain pointers
 * that are not freed one by one. It also keeps the first failure: requests after that do nothing,
 * which lets Allocate run through its whole list and check once, at the end. After a failure the
 * buffers must not be used.
 */
#include "frcAlgorithm/engine/work_buffers.h"

namespace {

constexpr const char* ALLOCATING_STEP = "InitializeGlobalMemory";

}  // namespace

// Returns null for a failed block and for every request after a failure.
void* WorkMemory::AddBlock(size_t bytes, int line)
{
    if (mResult != FRC_OK) return nullptr;
    mBlocks.push_back(AllocateBlock<uint8_t>(bytes, ALLOCATING_STEP, "Uninitialize"));
    mResult = CheckAllocated(mBlocks.back().get(), {ALLOCATING_STEP, line});
    return mBlocks.back().get();
}

// `member` is written only on success, so after a failure it keeps its old value.
void WorkMemory::Owned(uint8_t*& member, size_t bytes, int line)
{
    if (mResult != FRC_OK) return;
    mResult = CreateOwnedBuffer(bytes, mBuffers.emplace_back(), {ALLOCATING_STEP, line});
    if (mResult == FRC_OK) member = static_cast<uint8_t*>(mBuffers.back()->GetHostAddr());
}

// If the allocation fails, Share sees it in mResult and does not touch the unset host address.
void WorkMemory::Owned(GpuBuffer<uint8_t>& member, size_t bytes, int line)
{
    Owned(member.host, bytes, line);
    Share(member.host, bytes, member.cl, line);
}

void WorkMemory::Share(void* block, size_t bytes, CLAddr& out, int line)
{
    if (mResult == FRC_OK) mResult = ShareWithGpu(block, bytes, out, {ALLOCATING_STEP, line});
}

int WorkBuffers::Allocate(const WorkGeometry& geometry)
{
    for (InputBuffers& input : inputs) AllocateInput(input, geometry);
    memory.Plain(nullSadMap, Area(geometry.finesize));
    memory.Plain(sadSumMap, Area(geometry.finesize));
    for (FrameBuffers& frame : frames) AllocateFrame(frame, geometry);
    for (DirectionBuffers& direction : directions) AllocateDirection(direction, geometry);
    AllocateEstimator(geometry);
    // Plain counts elements, not bytes, so a size given in bytes is divided by the element size.
    memory.Plain(histLut, HistCorrectParams::MATCH_TABLE_BYTES / sizeof(int32_t));
    memory.Plain(localStatsPrev, LOCAL_STATS_BYTES);
    memory.Plain(localStatsCurr, LOCAL_STATS_BYTES);
    if (geometry.padFlag) AllocateForPaddedInput(geometry);
    return memory.Result();
}

// edgeLuma is read by the luma node on the GPU and so is shared with it; the chroma edges and the
// wide copies are read through host addresses.
void WorkBuffers::AllocateInput(InputBuffers& input, const WorkGeometry& geometry)
{
    const Point<int> luma = geometry.frameSize;
    memory.Owned(input.edgeLuma, Area(Bordered(luma, CELL_SIDE)));
    for (uint8_t*& plane : input.edgeChroma) memory.Owned(plane, Area(Bordered(luma / 2, CHROMA_BORDER)));
    for (int plane = 0; plane < PLANES; ++plane) {
        memory.Plain(input.wide[plane], Area(Bordered(plane == 0 ? luma : luma / 2, WIDE_BORDER)));
    }
}

void WorkBuffers::AllocateDirection(DirectionBuffers& direction, const WorkGeometry& geometry)
{
    // Without an argument this is one element per cell; a border is for nodes that look past the
    // edge of the field.
    const auto cells = [&](int border = 0) { return Area(Bordered(geometry.finesize, border)); };
    memory.Plain(direction.refineHistA, BAND_HISTOGRAM_BYTES / sizeof(int32_t));
    memory.Plain(direction.refineHistB, BAND_HISTOGRAM_BYTES / sizeof(int32_t));
    memory.Plain(direction.refinerMap, cells());
    memory.Plain(direction.occWorkField, Area(Bordered(geometry.finesize, OCCLUSION_FIELD_BORDER)));
    memory.Plain(direction.occWorkSad, cells(1));
    memory.Plain(direction.occMap, cells());
    memory.Plain(direction.smoothQualityCurr, cells());
    memory.Plain(direction.smoothQualityRef, cells());
    memory.Plain(direction.blockMean, cells(GuideBorder(geometry.padFlag)));
    memory.Plain(direction.repairedVectors, cells(GuideBorder(geometry.padFlag)));
    memory.Plain(direction.bestVectors, cells());
    memory.Plain(direction.mirroredVectors, cells(VECTOR_ERROR_RADIUS));
    memory.Plain(direction.vectorError, cells());
}

void WorkBuffers::AllocateFrame(FrameBuffers& frame, const WorkGeometry& geometry)
{
    // 120 x 68 cells make 8160, and the scratch below then has 8 * 2 * 8160 = 130560 bytes.
    const int cells = Area(geometry.finesize);
    const int borderedCells = Area(Bordered(geometry.finesize, 1));
    const int strip = Area(ChromaStripSize(geometry.frameSize.x / 2));
    memory.Owned(frame.frameScratch, 8 * sizeof(uint16_t) * cells);  // the selector needs the most
    memory.Plain(frame.proj, cells);
    memory.Plain(frame.filtered, cells);
    memory.Plain(frame.selection, cells);
    memory.Plain(frame.fuzzyFactor, cells);
    memory.Plain(frame.fuzzyVecPrev, borderedCells);
    memory.Plain(frame.fuzzyVecNext, borderedCells);
    memory.Plain(frame.fallbackWeight, borderedCells);
    memory.Plain(frame.selectorMap, borderedCells);
    memory.Owned(frame.lumaOut, Area(Bordered(geometry.frameSize, CELL_SIDE / 2)));
    memory.Plain(frame.chromaCand, strip);
    memory.Plain(frame.chromaOri, strip);
    memory.Plain(frame.chromaMerged, strip);
    memory.Plain(frame.chromaOut, Area(geometry.frameSize / 2));
}

void WorkBuffers::AllocateEstimator(const WorkGeometry& geometry)
{
    for (int pass = 0; pass < MeWorkBuffers::PASSES; ++pass) {
        // The integer division gives two passes the same level: 0 and 1 take level 0, 2 and 3 take
        // level 2.
        const Point<int> size = LevelSize(geometry.frameSize, pass / 2 * 2);
        memory.Plain(mePadA[pass], Area(Bordered(size, MeSearchBuffers::FIRST_BORDER)));
        memory.Plain(mePadB[pass], Area(Bordered(size, MeSearchBuffers::SECOND_BORDER)));
    }
    // The temporal field gets twice this as its border: 4 cells for padded input, 2 otherwise.
    const int radius = geometry.padFlag ? 2 : 1;
    memory.Plain(meCoarseField, Area(LevelSize(geometry.motionSize, 2) + point(1)));
    memory.Plain(meTemporalField, Area(Bordered(geometry.motionSize, 2 * radius)));
    memory.Plain(meCoherenceMap, Area(Bordered(geometry.motionSize, radius)));
}

void WorkBuffers::AllocateForPaddedInput(const WorkGeometry& geometry)
{
    constexpr int LINE = 1280;
    // The loops run over the addresses of the members, so that Plain sets the members themselves
    // and not copies.
    for (uint32_t** window : {&refWindow, &curWindow}) memory.Plain(*window, Area(point(DETECT_WINDOW_SIZE)));
    for (int32_t** cumulative : {&refCumHist, &curCumHist}) memory.Plain(*cumulative, LUMA_LEVELS);
    for (uint8_t** line : {&dsLineA, &histLineA}) memory.Plain(*line, LINE);
    for (uint8_t** line : {&dsLineB, &histLineB}) memory.Plain(*line, 2 * LINE);
    // A 4:2:0 picture takes one and a half times its luma: 1920 x 1080 needs 3110400 bytes.
    memory.Plain(paddedInput, Area(geometry.frameSize) * 3 / 2);
}
