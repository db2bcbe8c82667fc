#include "frcAlgorithm/engineering/outlier_filter.h"

#include "frcAlgorithm/common/cost_timer.h"
#include "frcAlgorithm/imglib/blend.h"
#include "frcAlgorithm/imglib/borders.h"

using namespace simd;

namespace {

constexpr int RADIUS = 2;
constexpr int SIDE = 2 * RADIUS + 1;
constexpr int COUNT = SIDE * SIDE;
constexpr int PULL_DISTANCE = 64;
constexpr int REPLACE_DISTANCE = 96;

// Lane by lane, the first of the values that lie nearest to `target`.
template <class V>
V Nearest(const V (&values)[COUNT], V target)
{
    V nearest = values[0];
    V gap = Abs(nearest - target);
#pragma GCC unroll 25
    for (const V& value : values) {
        const V ownGap = Abs(value - target);
        nearest = ownGap < gap ? value : nearest;
        gap = Min(gap, ownGap);
    }
    return nearest;
}

VectorQuad MeanVector(const VectorQuad (&window)[COUNT])
{
    I32x4 front{};
    I32x4 back{};
    for (const VectorQuad& vectors : window) {
        front += WidenLow(vectors);
        back += WidenHigh(vectors);
    }
    return Narrow(front / COUNT, back / COUNT);
}

// A distance is at most 123/128 of the sum of its components' differences, plus 1/2 for the rounding. Where these
// sums over a window stay within KEPT_SPREAD, its distances average 32 or less.
constexpr int KEPT_SPREAD = 845;

// Whether all four cells certainly keep their vector: a few steps a neighbour where the distances take a dozen. The
// sums saturate, so one that passes KEPT_SPREAD stays above it.
bool SurelyKept(const MotionVector* cell, ptrdiff_t pitch, VectorQuad own)
{
    U16x8 spread{};
    for (int j = 0; j < SIDE; ++j) {
        for (int i = 0; i < SIDE; ++i) {
            const VectorQuad vectors = LoadQuad(cell + (j - RADIUS) * pitch + i - RADIUS);
            spread = AddSaturate(spread, As<U16x8>(Abs(vectors - own)));
        }
    }
    const U32x4 pairs = As<U32x4>(spread);
    return !Any((pairs & 0xFFFF) + (pairs >> 16) > KEPT_SPREAD);
}

// Lane by lane over the four pairs of lanes, the smallest or, with `LARGEST`, the largest component; each pair ends
// up holding both.
template <bool LARGEST>
VectorQuad AcrossCells(VectorQuad vectors)
{
    const auto pick = [](VectorQuad a, VectorQuad b) { return LARGEST ? Max(a, b) : Min(a, b); };
    const VectorQuad halves = pick(vectors, As<VectorQuad>(Straddle(As<U64x2>(vectors), As<U64x2>(vectors))));
    return pick(halves, As<VectorQuad>(Odd(As<I32x4>(halves), As<I32x4>(halves))));
}

// Whether the x and the y of the five rows of eight cells about four cells span KEPT_SPAN or less together. Each
// cell's differences from its window then sum to KEPT_SPREAD or less, so the four are surely kept; this takes a third
// of the work of SurelyKept and already tells most still parts of a field. A span read as unsigned is exact.
constexpr int KEPT_SPAN = KEPT_SPREAD / COUNT;

bool NarrowlySpread(const MotionVector* cell, ptrdiff_t pitch)
{
    VectorQuad low = LoadQuad(cell - RADIUS * pitch - RADIUS);
    VectorQuad high = low;
    for (int j = -RADIUS; j <= RADIUS; ++j) {
        for (const int i : {-RADIUS, QUAD - RADIUS}) {
            const VectorQuad vectors = LoadQuad(cell + j * pitch + i);
            low = Min(low, vectors);
            high = Max(high, vectors);
        }
    }
    const U32x4 spans = As<U32x4>(AcrossCells<true>(high) - AcrossCells<false>(low));
    return ((spans & 0xFFFF) + (spans >> 16))[0] <= KEPT_SPAN;
}

VectorQuad FilterQuad(const MotionVector* cell, ptrdiff_t pitch)
{
    const VectorQuad own = LoadQuad(cell);
    if (NarrowlySpread(cell, pitch) || SurelyKept(cell, pitch, own)) return own;
    VectorQuad window[COUNT];
    I32x4 distances[COUNT];
    I32x4 sum{};
    for (int j = 0; j < SIDE; ++j) {
        for (int i = 0; i < SIDE; ++i) {
            const int n = j * SIDE + i;
            window[n] = LoadQuad(cell + (j - RADIUS) * pitch + i - RADIUS);
            sum += distances[n] = VectorDistance(own, window[n]);
        }
    }
    // The cell's own distance is 0, so the one nearest to the mean is at most twice the mean.
    const I32x4 mean = Truncate(ToFloat(sum) * 0.04f);
    if (!Any(2 * mean > PULL_DISTANCE)) return own;
    const I32x4 typical = Nearest(distances, mean);
    if (!Any(typical > PULL_DISTANCE)) return own;

    const I32x4 pull =
        typical >= REPLACE_DISTANCE ? Splat<I32x4>(FULL_WEIGHT) : 2 * Max(typical - PULL_DISTANCE, I32x4{});
    return Lerp(own, Nearest(window, MeanVector(window)), PerComponent(pull));
}

}  // namespace

void PadVectorFieldZero(const MotionVector* src, MotionVector* dst, int border, Point<int> cells)
{
    CopyWithBorder<Border::ZERO>(TightView(src, cells), dst, point(border));
}

void ComputeVectorTemp(const MotionVector* inVectors, MotionVector* outVectors, MotionVector* scratch, Point<int> cells)
{
    PadVectorFieldZero(inVectors, scratch, RADIUS, cells);
    const Matrix<MotionVector> field = InteriorView(scratch, cells, RADIUS);
    ForEachQuad(cells, [=](Point<int> cell, int index) {
        Store(outVectors + index, FilterQuad(&field.At(cell), field.pitch));
    });
}

int CComputeVectorTemp::Process()
{
    {
        const CostTimer timer("COMPUTEVECTORTEMP_");
        const OutlierFilterParams& p = mParams;
        if (p.indoorFlag & 1) {
            ComputeVectorTemp(p.inVectors, p.outVectors, p.frameScratch, {p.width, p.height});
        } else if (const int error = CopyElements(p.outVectors, p.inVectors, p.width * p.height)) {
            return FRC_FAIL(FRC_ERR_GENERAL, "memcpy_s failed, err = %d\n", error);
        }
    }
    return CAlgoBaseImpl::Process();
}
