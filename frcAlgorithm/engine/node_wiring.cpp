// Which frames, fields and work buffers each node is given. Every pointer here is set, so no node refuses its record.
#include "frcAlgorithm/engine/engine.h"

namespace {

// The smoothed occlusion above which a vector starts to be repaired.
constexpr int16_t REPAIR_THRESHOLD = 32;

// Callers flip a direction with 1 - direction and index arrays with it, so FWD and BCK have to be
// 0 and 1.
const MotionField& Field(const FrameMotion& motion, int direction)
{
    return direction == FWD ? motion.fwd : motion.bck;
}

}  // namespace

// The analysis nodes are handed the same currHistogram and localStatsCurr, so this node has to run
// before them.
void Engine::SetHistogramParams(const Image420& inputFrame)
{
    mDag.histogram.SetParameter({inputFrame.Y.data, currHistogram, work->localStatsCurr, &frameSize, localStatsCount,
                                 downScaleYPtr, &downScaleSize, padFlag});
}

// Conversion gets the planes and pyramid of `frame`; histogram matching starts again from the same
// input and gets the luma plane and pyramid of `temp`, so the plain and the matched picture do not
// overwrite each other. The records hold addresses in all four arguments, which must stay in place
// until the nodes have run.
void Engine::SetAnalysisFrameParams(const Image420& inputFrame, Frame& frame, Frame& temp, FrameMotion& motion)
{
    const int levels = CountPyramidLevels(frameSize);
    const Image420Memory& planes = frame.image420;
    mDag.conversion.SetParameter({{&inputFrame, &planes.Y, &planes.U, &planes.V},
                                  &downsample2XSpaceTent,
                                  levels,
                                  &frame.pyramid,
                                  work->dsLineA,
                                  work->dsLineB});
    mDag.histogramSad.SetParameter(
        {prevHistogram, currHistogram, &histSadAverage, &motion.histSad, &motion.indoorFlag, &indoorDectionFlag});
    mDag.localHistogram.SetParameter(
        {work->localStatsPrev, work->localStatsCurr, &motion.localHistDiff0, &motion.localHistDiff1, localStatsCount});
    mDag.histogramMatch.SetParameter({&inputFrame, &temp.image420.Y, &frameSize, &downsample2XSpaceTent, levels,
                                      &temp.pyramid, prevHistogram, currHistogram, work->histLineA, work->histLineB,
                                      work->histLut, &motion.indoorFlag});
}

// The fields pass through estimation, refinement and occlusion in this order. The first two share
// `pair` and `merged`, the last two `cellVectors` and the refiner maps, so each stage needs the
// one before it. A null `previous` is replaced by null motion in both directions.
void Engine::SetMotionParams(const Frame& older, const Frame& newer, FrameMotion& motion, const FrameMotion* previous,
                             const Motion& nullMotion, bool steadyState)
{
    const auto previousPair = [&](int k) {
        return previous ? Field(*previous, k).pair.View() : MotionPair(nullMotion, nullMotion, cellSize.value);
    };
    const MeWorkBuffers buffers{work->mePadA, work->mePadB, work->meCoarseField, work->meTemporalField,
                                work->meCoherenceMap};
    mDag.motionEstimation.SetParameter({&older.pyramid, &newer.pyramid, previousPair(FWD), previousPair(BCK),
                                        motion.fwd.pair.View(), motion.bck.pair.View(), motion.fwd.merged.View(),
                                        motion.bck.merged.View(), useMotionHistory.value != 0, steadyState, buffers,
                                        &motion.indoorFlag, padFlag});

    const Matrix<uint8_t> images[] = {older.pyramid[0], newer.pyramid[0]};
    // images[k] is the frame a field starts from and images[1 - k] the one it points into: older
    // then newer for FWD, the reverse for BCK.
    for (const int k : {FWD, BCK}) {
        const MotionField& field = Field(motion, k);
        const DirectionBuffers& own = work->directions[k];
        mDag.refiner[k].SetParameter({images[k], images[1 - k],
                                      previous ? Field(*previous, k).merged.View() : nullMotion, field.merged.View(),
                                      field.pair.View(), &field.cellVectors, own.refinerMap, &motion.indoorFlag,
                                      own.refineHistA, own.refineHistB});
    }
    const DirectionBuffers& fwd = work->directions[FWD];
    const DirectionBuffers& bck = work->directions[BCK];
    mDag.occlusion.SetParameter({&motion.fwd.cellVectors, &motion.bck.cellVectors, fwd.refinerMap, bck.refinerMap,
                                 &cellSize.value, &frameSize, &motion.fwd.cellQuality, &motion.bck.cellQuality,
                                 fwd.occWorkField, bck.occWorkField, fwd.occWorkSad, bck.occWorkSad, fwd.occMap,
                                 bck.occMap});
}

// Call this after the analysis nodes of motionCurr have run. They get indoorFlag by address, but
// here and in SetFrameVectorParams it is read at once, so a later change would not reach these
// records.
void Engine::SetComParams(Interval& interval)
{
    const FrameMotion& motion = *interval.motionCurr;
    // The maps go in by their GPU side. interpStatus reads the sums and projection the null SADs
    // through the host side, so both must wait for this node.
    mDag.nullSad.SetParameter({interval.planes[OLD], interval.planes[NEW], &work->sadSumMap.cl, &work->nullSadMap.cl,
                               finesize, frameSize, interval.indoor});
    // The luma and chroma nodes get the address of the same fallbackFlag and must run after this
    // one to see the decision for their interval.
    mDag.interpStatus.SetParameter({work->sadSumMap.host, finesize.x, finesize.y, &motion.histSad, &warmupSadSum,
                                    &interval.fallbackFlag, motion.indoorFlag != 0, motion.localHistDiff0,
                                    motion.localHistDiff1, localStatsCount, padFlag});
    for (const int end : {OLD, NEW}) SetInputParams(interval, end);
    for (const int direction : {FWD, BCK}) SetVectorChainParams(interval, direction);
    for (int frame = 0; frame < INTERPOLATED_FRAMES; ++frame) {
        SetFrameVectorParams(interval, frame);
        SetFramePictureParams(interval, frame);
    }
}

// Each plane gets two bordered copies: the edge copies feed the blending of luma and chroma, the
// wide ones the projection.
void Engine::SetInputParams(const Interval& interval, int end)
{
    const Image420& image = interval.images[end];
    const InputBuffers& input = BorderedInput(interval, end);
    const Matrix<uint8_t> sources[] = {image.Y, image.U, image.V};
    uint8_t* const cellBorderCopies[] = {input.edgeLuma.host, input.edgeChroma[0], input.edgeChroma[1]};
    for (int plane = 0; plane < PLANES; ++plane) {
        const Matrix<uint8_t>& source = sources[plane];
        mDag.planeBorder[plane][end].SetParameter({source.data, cellBorderCopies[plane], input.wide[plane],
                                                   source.width, source.height, cellSizeCopy.x, plane == 0,
                                                   end == OLD && interval.olderIsBordered});
    }
}

// A field starts from one of the two frames. That frame guides its median, and the field that leaves the frame in
// the other direction is its reference.
void Engine::SetVectorChainParams(const Interval& interval, int direction)
{
    const int L = finesize.x;
    const int M = finesize.y;
    const Image420& guide = interval.images[direction == FWD ? OLD : NEW];
    // For FWD the reference is motionPrev's backward field, for BCK motionNext's forward field.
    // Both pointers are dereferenced untested, so they must be set even at the ends of a sequence.
    const MotionField& field = Field(*interval.motionCurr, direction);
    const MotionField& reference =
        Field(*(direction == FWD ? interval.motionPrev : interval.motionNext), 1 - direction);
    const DirectionBuffers& own = work->directions[direction];
    uint8_t* const* const means = own.blockMean;
    // Borrowed from a frame, whose chain cannot start before this one has ended.
    auto* const scratch = work->frames[direction].Scratch<int32_t>();

    mDag.smoothing[direction].SetParameter(
        {&field.cellQuality, &reference.cellQuality, own.smoothQualityCurr, own.smoothQualityRef, scratch});
    mDag.repair[direction].SetParameter({own.smoothQualityCurr, own.smoothQualityRef, REPAIR_THRESHOLD,
                                         &field.cellVectors, &reference.cellVectors, own.repairedVectors, padFlag});
    // padFlag also sets the border with which the means and the repaired vectors are allocated, so
    // these nodes must get the flag the buffers were made with.
    mDag.blockMeans[direction].SetParameter({guide.Y.data, guide.U.data, guide.V.data, means[0], means[1], means[2],
                                             frameSize.x, frameSize.y, L, M, padFlag});
    mDag.median[direction].SetParameter(
        {means[0], means[1], means[2], own.repairedVectors, own.bestVectors, L, M, 0, M, padFlag});
    // bestVectors has no border. The mirrored copy adds the one its buffer was allocated with, so
    // that the error node can look past the edge of the field.
    mDag.medianBorder[direction].SetParameter({own.bestVectors, own.mirroredVectors, L, M, VECTOR_ERROR_RADIUS});
    mDag.vectorError[direction].SetParameter({own.mirroredVectors, &finesize, own.vectorError, 0, M});
}

// Projection takes bestVectors of both directions and fallback both error maps, so both vector
// chains come first. The nodes up to the selector share the frame's one scratch block, the two
// outlier filters included, and must run one after another; each frame has its own block.
void Engine::SetFrameVectorParams(Interval& interval, int frame)
{
    const int L = finesize.x;
    const int M = finesize.y;
    const DirectionBuffers& fwd = work->directions[FWD];
    const DirectionBuffers& bck = work->directions[BCK];
    const FrameBuffers& own = work->frames[frame];
    const uint16_t alpha = phases[frame].alpha;
    const uint8_t indoorFlag = interval.motionCurr->indoorFlag;
    auto* const scratch = own.Scratch<uint16_t>();

    mDag.projection[frame].SetParameter({BorderedInput(interval, OLD).wide, BorderedInput(interval, NEW).wide,
                                         fwd.bestVectors, bck.bestVectors, own.proj[FWD], own.proj[BCK],
                                         work->nullSadMap.host, cellSize.value, &finesize, &frameSize, alpha, scratch});
    for (const int k : {FWD, BCK}) {
        mDag.outlierFilter[frame][k].SetParameter(
            {own.proj[k], own.filtered[k], own.Scratch<MotionVector>(), indoorFlag, L, M});
    }
    mDag.fallback[frame].SetParameter({own.filtered[FWD], own.filtered[BCK], fwd.vectorError, bck.vectorError, alpha,
                                       &cellSize.value.x, own.fallbackWeight.host, &interval.fallbackMean[frame],
                                       &interval.fallbackMode, &finesize, scratch});
    // The two cellVectors fields leave the interval, from the older frame backward and from the
    // newer frame forward. They are the fields that served as references in the vector chains.
    mDag.selector[frame].SetParameter({own.filtered[FWD], own.filtered[BCK], fwd.bestVectors, bck.bestVectors,
                                       &interval.motionPrev->bck.cellVectors, &interval.motionNext->fwd.cellVectors,
                                       alpha, own.selection, own.fuzzyFactor, &cellSize.value, finesize, &frameSize,
                                       &interval.settings, scratch, indoorFlag});
    mDag.fuzzyVectors[frame].SetParameter({own.fuzzyVecPrev.host, own.fuzzyVecNext.host, own.filtered[FWD],
                                           own.filtered[BCK], own.fuzzyFactor, phases[frame].alpha, L, M});
    // The blend covers one block more than there are cells each way, so it needs the selector map
    // with a border of 1.
    mDag.selectionBorder[frame].SetParameter({own.selection, own.selectorMap.host, L, M, 1});
}

// Luma reads the vectors, selector map and fallback weights through their GPU side, chroma reads
// the same ones through the host side. The nodes that fill them must be done before either starts.
void Engine::SetFramePictureParams(const Interval& interval, int frame)
{
    const int W = frameSize.x;
    const int H = frameSize.y;
    const InputBuffers& older = BorderedInput(interval, OLD);
    const InputBuffers& newer = BorderedInput(interval, NEW);
    const FrameBuffers& own = work->frames[frame];
    const Phase& phase = phases[frame];
    uint8_t* const out = interval.frameOut[frame];

    mDag.luma[frame]->SetParameter({&own.lumaOut.cl, &older.edgeLuma.cl, &newer.edgeLuma.cl, &own.fuzzyVecPrev.cl,
                                    &own.fuzzyVecNext.cl, phase.alpha, &own.selectorMap.cl, &own.fallbackWeight.cl,
                                    phase.phaseWeight, cellSizeCopy.x, W, H, finesize.x, finesize.y, interval.indoor,
                                    &interval.fallbackFlag});
    for (const int uv : {0, 1}) {
        mDag.chroma[frame][uv].SetParameter({own.chromaOut[uv], older.edgeChroma[uv], newer.edgeChroma[uv],
                                             own.fuzzyVecPrev.host, own.fuzzyVecNext.host,
                                             static_cast<uint16_t>(phase.alpha), own.selectorMap.host,
                                             own.fallbackWeight.host, phase.phaseWeight, W / 2, H / 2, interval.indoor,
                                             &interval.fallbackFlag, own.chromaCand, own.chromaOri, own.chromaMerged});
    }
    // Chroma follows a luma plane of inputSize: at 1920 x 1080 it starts 2073600 bytes into the
    // output.
    mDag.interleave[frame].SetParameter(
        {own.chromaOut[0], own.chromaOut[1], out + Area(inputSize), W / 2, H / 2, inputSize, padFlag});
    // The blocks straddle the cells, which leaves half a cell of border around lumaOut; the crop
    // takes it off.
    mDag.lumaCrop[frame].SetParameter({own.lumaOut.host, out, W, H, cellSizeCopy.x / 2, inputSize, padFlag});
}
