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
#pragma GCC unroll 5
    for (int j = 0; j < SIDE; ++j) {
#pragma GCC unroll 5
        for (int i = 0; i < SIDE; ++i) visit(j * SIDE + i, &map.At(centre + Point<int>{i, j} - point(SIDE / 2)));
    }
}

template <int COUNT>
I16x8 RoundedMean(I16x8 sum)
{
    return As<I16x8>((As<U16x8>(sum) + uint16_t{COUNT / 2}) / uint16_t{COUNT});
}

// 256 x difference / limit, rounded. No such quotient lies nearer to a half than the error of this fixed-point form.
class Ramp {
public:
    explicit Ramp(I16x8 limit) : mLimit(limit)
    {
        const auto slope = [](I32x4 half) { return Truncate(float{FULL_WEIGHT << 15} / ToFloat(half) + 0.5f); };
        const I32x4 low = slope(WidenLow(limit));
        const I32x4 high = slope(WidenHigh(limit));
        mWhole = Narrow(low >> 15, high >> 15);
        mFraction = Narrow(low & 0x7FFF, high & 0x7FFF);
    }

    I16x8 At(I16x8 difference) const
    {
        const I16x8 limited = Min(difference, mLimit);
        return limited * mWhole + MulRound(limited, mFraction);
    }

private:
    I16x8 mLimit;
    I16x8 mWhole;
    I16x8 mFraction;
};

// Full for the centre's own colour, falling to none at a limit that grows with the spread of colours in the window.
template <int SIDE>
Window<SIDE> ColourWeights(const Matrix<const uint8_t> (&means)[3], Point<int> cell)
{
    constexpr int COUNT = SIDE * SIDE;
    Window<SIDE> weights;  // at first the differences
    I16x8 spread{};
    const auto addPlane = [&](const Matrix<const uint8_t>& map, bool first) {
        I16x8 sum{};
        ForEachInWindow<SIDE>(map, cell, [&](int /*n*/, const uint8_t* at) { sum += LoadWidened(at); });
        const I16x8 mean = RoundedMean<COUNT>(sum);
        const I16x8 centre = LoadWidened(&map.At(cell));
        ForEachInWindow<SIDE>(map, cell, [&](int n, const uint8_t* at) {
            spread += Abs(LoadWidened(at) - mean);
            const I16x8 difference = Abs(LoadWidened(at) - centre);
            weights[n] = first ? difference : weights[n] + difference;
        });
    };
    addPlane(means[0], true);
    addPlane(means[1], false);
    addPlane(means[2], false);
    const Ramp loss(Max((RoundedMean<COUNT>(spread) + 2) >> 2, Splat<I16x8>(LEAST_COLOUR_LIMIT)));
#pragma GCC unroll 25
    for (I16x8& weight : weights) weight = FULL_WEIGHT - loss.At(weight);
    return weights;
}

// The lowest value that has more than half of the weight at or below it, where `half` is half the whole weight,
// rounded down. The centre's own value, which most often is it, is tried first, while the range of values is found;
// after that each round splits the range and moves one of its ends to the nearest value on the median's side: a
// window holds few different ones.
template <int SIDE>
I16x8 WeightedMedian(const Window<SIDE>& values, const Window<SIDE>& weights, I16x8 half)
{
    const I16x8 centre = values[SIDE * SIDE / 2];
    I16x8 low = centre;
    I16x8 high = centre;
    I16x8 belowCentre{};  // the weights
    I16x8 atCentre{};
#pragma GCC unroll 25
    for (int n = 0; n < SIDE * SIDE; ++n) {
        low = Min(low, values[n]);
        high = Max(high, values[n]);
        belowCentre += (values[n] < centre) & weights[n];
        atCentre += (values[n] == centre) & weights[n];
    }
    // The median lies below the centre, at it or above it.
    const I16x8 isBelow = belowCentre > half;
    const I16x8 isAt = belowCentre + atCentre > half;
    high = isBelow ? centre - 1 : isAt ? centre : high;
    low = isBelow ? low : isAt ? centre : centre + 1;
    while (Any(low < high)) {
        const I16x8 split = (low + high + 1) >> 1;
        I16x8 weightBelow{};
        U16x8 leastUp = ~U16x8{};
        U16x8 leastDown{};  // as a negative offset that has wrapped
#pragma GCC unroll 25
        for (int n = 0; n < SIDE * SIDE; ++n) {
            const I16x8 offset = values[n] - split;
            weightBelow += (offset >> 15) & weights[n];
            leastUp = Min(leastUp, As<U16x8>(offset));
            leastDown = Max(leastDown, As<U16x8>(offset));
        }
        const I16x8 isBelow = weightBelow > half;
        high = isBelow ? split + As<I16x8>(leastDown) : high;
        low = isBelow ? low : split + As<I16x8>(leastUp);
    }
    return low;
}

template <int SIDE>
void FilterGroup(const Matrix<const uint8_t> (&means)[3], const Matrix<const MotionVector>& field, Point<int> cell,
                 MotionVector* out)
{
    Window<SIDE> xs;
    Window<SIDE> ys;
    const VectorQuad firstLeft = LoadQuad(&field.At(cell - point(SIDE / 2)));
    const VectorQuad firstRight = LoadQuad(&field.At(cell - point(SIDE / 2)) + QUAD);
    VectorQuad differs{};
    ForEachInWindow<SIDE>(field, cell, [&](int n, const MotionVector* at) {
        const VectorQuad left = LoadQuad(at);
        const VectorQuad right = LoadQuad(at + QUAD);
        differs |= (left ^ firstLeft) | (right ^ firstRight);
        xs[n] = Even(left, right);
        ys[n] = Odd(left, right);
    });
    I16x8 x = xs[0];
    I16x8 y = ys[0];
    if (Any(differs)) {
        const Window<SIDE> weights = ColourWeights<SIDE>(means, cell);
        I16x8 total{};
#pragma GCC unroll 25
        for (const I16x8 weight : weights) total += weight;
        x = WeightedMedian<SIDE>(xs, weights, total >> 1);
        y = WeightedMedian<SIDE>(ys, weights, total >> 1);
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
