#include "frcAlgorithm/engineering/guided_median.h"

#include <array>

#include "frcAlgorithm/common/cost_timer.h"
#include "frcAlgorithm/imglib/blend.h"

using namespace simd;

namespace {

constexpr int GROUP = 8;
constexpr int LEAST_COLOUR_LIMIT = 8;

// One value for each place in the window, in raster order; the lanes are eight cells in a row.
template <int SIDE>
using Window = std::array<I16x8, SIDE * SIDE>;

template <int SIDE, class T, class Visit>
void ForEachInWindow(const Matrix<const T>& map, Point<int> centre, Visit visit)
{
    for (int j = 0; j < SIDE; ++j) {
        for (int i = 0; i < SIDE; ++i) visit(j * SIDE + i, &map.At(centre + Point<int>{i, j} - point(SIDE / 2)));
    }
}

template <int COUNT>
I16x8 RoundedMean(I16x8 sum)
{
    return As<I16x8>((As<U16x8>(sum) + uint16_t{COUNT / 2}) / uint16_t{COUNT});
}

// Full for the centre's own colour, falling to none at a limit that grows with the spread of colours in the window.
template <int SIDE>
Window<SIDE> ColourWeights(const Matrix<const uint8_t> (&means)[3], Point<int> cell)
{
    constexpr int COUNT = SIDE * SIDE;
    Window<SIDE> differences{};
    I16x8 spread{};
    for (const Matrix<const uint8_t>& map : means) {
        Window<SIDE> values;
        I16x8 sum{};
        ForEachInWindow<SIDE>(map, cell, [&](int n, const uint8_t* at) { sum += values[n] = LoadWidened(at); });
        const I16x8 mean = RoundedMean<COUNT>(sum);
        for (int n = 0; n < COUNT; ++n) {
            spread += Abs(values[n] - mean);
            differences[n] += Abs(values[n] - values[COUNT / 2]);
        }
    }
    // The limit is below 512, so no quotient lies half-way, and none so near it that float could round it wrongly.
    const I16x8 limit = Max((RoundedMean<COUNT>(spread) + 2) >> 2, Splat<I16x8>(LEAST_COLOUR_LIMIT));
    const F32x4 lowSlope = float{FULL_WEIGHT} / ToFloat(WidenLow(limit));
    const F32x4 highSlope = float{FULL_WEIGHT} / ToFloat(WidenHigh(limit));
    Window<SIDE> weights;
    for (int n = 0; n < COUNT; ++n) {
        const I16x8 loss = Narrow(Truncate(ToFloat(WidenLow(differences[n])) * lowSlope + 0.5f),
                                  Truncate(ToFloat(WidenHigh(differences[n])) * highSlope + 0.5f));
        weights[n] = Max(FULL_WEIGHT - loss, I16x8{});
    }
    return weights;
}

// The lowest value that has more than half of the weight at or below it, found by halving the range of values.
template <int SIDE>
I16x8 WeightedMedian(const Window<SIDE>& values, const Window<SIDE>& weights)
{
    I16x8 low = values[0];
    I16x8 high = values[0];
    I16x8 total{};
    for (int n = 0; n < SIDE * SIDE; ++n) {
        low = Min(low, values[n]);
        high = Max(high, values[n]);
        total += weights[n];
    }
    while (Any(low < high)) {
        const I16x8 middle = (low + high) >> 1;
        I16x8 weightAbove{};
        for (int n = 0; n < SIDE * SIDE; ++n) weightAbove += (values[n] > middle) & weights[n];
        const I16x8 isEnough = total - weightAbove > total >> 1;
        high = isEnough ? middle : high;
        low = isEnough ? low : middle + 1;
    }
    return low;
}

template <int SIDE>
void FilterGroup(const Matrix<const uint8_t> (&means)[3], const Matrix<const MotionVector>& field, Point<int> cell,
                 MotionVector* out)
{
    Window<SIDE> xs;
    Window<SIDE> ys;
    ForEachInWindow<SIDE>(field, cell, [&](int n, const MotionVector* at) {
        xs[n] = Even(LoadQuad(at), LoadQuad(at + QUAD));
        ys[n] = Odd(LoadQuad(at), LoadQuad(at + QUAD));
    });
    I16x8 x = xs[0];
    I16x8 y = ys[0];
    I16x8 differs{};
    for (int n = 0; n < SIDE * SIDE; ++n) differs |= (xs[n] ^ x) | (ys[n] ^ y);
    if (Any(differs)) {
        const Window<SIDE> weights = ColourWeights<SIDE>(means, cell);
        x = WeightedMedian<SIDE>(xs, weights);
        y = WeightedMedian<SIDE>(ys, weights);
    }
    Store(out, ZipLow(x, y));
    Store(out + QUAD, ZipHigh(x, y));
}

template <int SIDE>
void ComputeBestVector(const GuidedMedianParams& p)
{
    const auto interior = [&](auto* storage) { return InteriorView(storage, {p.gridWidth, p.gridHeight}, SIDE / 2); };
    const Matrix<const uint8_t> means[] = {interior(p.meanY), interior(p.meanU), interior(p.meanV)};
    const Matrix<const MotionVector> field = interior(p.repaired);
    for (int y = p.firstRow; y < p.lastRow; ++y) {
        MotionVector* const out = p.medianField + y * p.gridWidth;
        ForEachGroup<GROUP>(p.gridWidth, [&](int x) { FilterGroup<SIDE>(means, field, {x, y}, out + x); });
    }
}

}  // namespace

void ComputeBestVector3x3(const GuidedMedianParams& p)
{
    ComputeBestVector<3>(p);
}

void ComputeBestVector5x5(const GuidedMedianParams& p)
{
    ComputeBestVector<5>(p);
}

int CComputeBestVectorMulti::Process()
{
    {
        const CostTimer timer("computer_best_vector");
        (mParams.padFlag ? ComputeBestVector5x5 : ComputeBestVector3x3)(mParams);
    }
    return CAlgoBaseImpl::Process();
}
