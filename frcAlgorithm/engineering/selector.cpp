/*
 * Rates, cell by cell, how well the projected forward and backward vectors agree with the vector
 * fields found at their two ends, and turns the ratings into smooth blending weights from 0 to
 * 256. ComputeInterpSelector drives the steps in a fixed order: four error maps, then signed
 * scores from their differences, then the filters. All intermediate maps lie one after another in
 * a single scratch buffer, so each step relies on what the previous one left there.
 */
#include "frcAlgorithm/engineering/selector.h"

#include "frcAlgorithm/common/cost_timer.h"
#include "frcAlgorithm/engineering/grid_sampling.h"
#include "frcAlgorithm/imglib/smoothing.h"

namespace {

constexpr int BIAS_SLOPE = 12;  // the bias toward alpha fades by this much with each 256th from the interval's end

bool IsPhase(int alpha)
{
    // Excludes 256 itself, so the backward phase, 256 - alpha, runs from 1 to 256.
    return alpha >= 0 && alpha < FULL_WEIGHT;
}

VectorQuad ReadProjectionSample(const MotionVector* field, Point<int> cells, Point<int> firstCell, VectorQuad offsets)
{
    return SampleBilinear<Border::ZERO>(TightView(field, cells), firstCell, offsets, CELL_BITS);
}

void MeasureAtEnds(const MotionVector* vectors, const MotionVector* median, const MotionVector* neighbourPair,
                   uint16_t* atSource, uint16_t* atDestination, int phase, Point<int> cells)
{
    // A small distance means that the field sampled at that end moves as the vector does. The
    // source end is compared with the median field, the destination end with the neighbouring
    // pair's field.
    ForEachQuad(cells, [=](Point<int> cell, int index) {
        const VectorQuad v = LoadQuad(vectors + index);
        const VectorEnds ends(v, phase);
        StoreMapQuad(atSource + index, VectorDistance(v, ReadProjectionSample(median, cells, cell, ends.source)));
        StoreMapQuad(atDestination + index,
                     VectorDistance(v, ReadProjectionSample(neighbourPair, cells, cell, ends.destination)));
    });
}

void WeighAgainst(const uint16_t* a1, const uint16_t* a2, const uint16_t* b1, const uint16_t* b2,
                  int16_t* __restrict out, int count)
{
    for (int i = 0; i < count; ++i) {
        // Positive where the `a` errors are larger: 30 + 10 against 5 + 5 gives 4 * 30 = 120. The
        // sum is formed in int and clamped before it is narrowed, so large errors saturate instead
        // of wrapping.
        out[i] = static_cast<int16_t>(std::clamp(4 * (a1[i] + a2[i] - b1[i] - b2[i]), INT16_MIN, INT16_MAX));
    }
}

template <int... TAPS>
void SideSmoothFilterBias(const int16_t* in, uint16_t* out, int32_t* tmp, Point<int> cells, int level, int alpha)
{
    // At alpha = 10 the bias is 256 - 120 = 136; from 22 away from either end it is 0 and the
    // weight stays as filtered.
    const int bias = std::max(FULL_WEIGHT - BIAS_SLOPE * std::min(alpha, FULL_WEIGHT - alpha), 0);
    const int up = std::max(level, 0);
    const int down = std::max(-level, 0);
    const auto toWeight = [=](int sum) {
        // A sum of 2560 gives 10. Level 1 doubles it to 20, for a weight of 148 before the bias;
        // level -1 halves it to 5, for 133. With `down` at 0 the rounding term vanishes.
        const int scaled = (((sum + 128) >> 8) * (1 << up) + (1 << down >> 1)) >> down;
        return Lerp(std::clamp(FULL_WEIGHT / 2 + scaled, 0, FULL_WEIGHT), alpha, bias);
    };
    const auto term = [](int tap, int value) { return Weighted(value, tap); };
    SmoothSeparable<TAPS...>(in, reinterpret_cast<int16_t*>(out), tmp, cells, term, toWeight);
}

}  // namespace

int ReadProjection(const MotionVector* fwdVectors, const MotionVector* median, const MotionVector* neighbourPair,
                   uint16_t* atSource, uint16_t* atDestination, int alpha, Point<int> cells)
{
    if (!IsPhase(alpha)) return FRC_FAIL(FRC_ERR_STATE, "alpha error!\n");
    MeasureAtEnds(fwdVectors, median, neighbourPair, atSource, atDestination, alpha, cells);
    return FRC_OK;
}

int ReadProjectionInv(const MotionVector* bckVectors, const MotionVector* median, const MotionVector* neighbourPair,
                      uint16_t* atSource, uint16_t* atDestination, int alpha, Point<int> cells)
{
    if (!IsPhase(alpha)) return FRC_FAIL(FRC_ERR_STATE, "alpha error!\n");
    // Backward vectors start in the next frame, so their share of the way is counted from there:
    // alpha 64 becomes 192.
    MeasureAtEnds(bckVectors, median, neighbourPair, atSource, atDestination, FULL_WEIGHT - alpha, cells);
    return FRC_OK;
}

void CalcSelector(const ProjectionErrors& errors, int16_t* byVector, int count)
{
    WeighAgainst(errors.fwdAtPrev, errors.fwdAtNext, errors.bckAtPrev, errors.bckAtNext, byVector, count);
}

void CalcSelectorOutDoor(const ProjectionErrors& errors, int16_t* bySide, int16_t* byVector, int count)
{
    CalcSelector(errors, byVector, count);
    // Groups the same errors by frame instead of by field: positive where both fields fit worse at
    // the previous frame.
    WeighAgainst(errors.fwdAtPrev, errors.bckAtPrev, errors.fwdAtNext, errors.bckAtNext, bySide, count);
}

void SideSmoothFilterBiasR1(const int16_t* in, uint16_t* out, int32_t* tmp, Point<int> cells, int level, int alpha)
{
    // The taps add up to 256, as do the five of the outdoor filter, so a flat map keeps its level.
    SideSmoothFilterBias<55, 146, 55>(in, out, tmp, cells, level, alpha);
}

void SideSmoothFilterBiasR2OutDoor(const int16_t* in, uint16_t* out, int32_t* tmp, Point<int> cells, int level,
                                   int alpha)
{
    SideSmoothFilterBias<16, 64, 96, 64, 16>(in, out, tmp, cells, level, alpha);
}

int ComputeInterpSelector(const SelectorParams& p)
{
    const int count = Area(p.finesize);
    // Maps 0 to 3 hold the errors, 4 and 5 the scores, and the filter's 32-bit scratch starts at
    // 6.
    const auto map = [&](int n) { return p.frameScratch + n * count; };
    const ProjectionErrors errors{map(0), map(1), map(2), map(3)};
    auto* const byVector = reinterpret_cast<int16_t*>(map(4));
    auto* const bySide = reinterpret_cast<int16_t*>(map(5));
    auto* const tmp = reinterpret_cast<int32_t*>(map(6));
    const bool indoor = p.indoorFlag & 1;

    Stopwatch watch;
    ReadProjection(p.fwdVectors, p.fwdMedian, p.nextPairFwd->data, errors.fwdAtPrev, errors.fwdAtNext, p.alpha,
                   p.finesize);
    PrintCost("readProjection_", watch.Lap());
    // The backward source is the next frame, hence bckAtNext first. Swapping the two would leave
    // `byVector` unchanged but spoil `bySide`. Both reads check the same alpha, so this result
    // speaks for the first one too.
    const int result = ReadProjectionInv(p.bckVectors, p.bckMedian, p.prevPairBck->data, errors.bckAtNext,
                                         errors.bckAtPrev, p.alpha, p.finesize);
    PrintCost("readProjectionInv_", watch.Lap());
    if (result != FRC_OK) return result;

    indoor ? CalcSelector(errors, byVector, count) : CalcSelectorOutDoor(errors, bySide, byVector, count);
    PrintCost(indoor ? "calcSelector_" : "calcSelectorOutDoor_", watch.Lap());
    // With the filter off, `selection` and `fuzzyFactor` are not written.
    if (!p.settings->sideFilterSwitch) return FRC_OK;

    // A higher setting gives a flatter response: 1 multiplies the scores by 4, 5 divides them by
    // 4.
    const int level = 3 - p.settings->sideFilterLevel;
    // Indoors `bySide` was never filled, so `selection` is left untouched.
    if (!indoor) {
        SideSmoothFilterBiasR2OutDoor(bySide, p.selection, tmp, p.finesize, level, p.alpha);
        PrintCost("sideSmoothFilterBiasR2OutDoor_", watch.Lap());
    }
    SideSmoothFilterBiasR1(byVector, p.fuzzyFactor, tmp, p.finesize, level, p.alpha);
    PrintCost("sideSmoothFilterBiasR1_", watch.Lap());
    return FRC_OK;
}

int CComputeInterSelector::Process()
{
    {
        const CostTimer timer("COMPUTEINTERPSELECTOR_");
        if (const int failure = ComputeInterpSelector(mParams)) return failure;
    }
    return CAlgoBaseImpl::Process();
}
