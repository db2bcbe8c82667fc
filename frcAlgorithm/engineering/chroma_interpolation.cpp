#include "frcAlgorithm/engineering/chroma_interpolation.h"

#include <array>
#include <type_traits>

#include "frcAlgorithm/common/cost_timer.h"
#include "frcAlgorithm/engineering/plane_borders.h"
#include "frcAlgorithm/fallbackDetect/fallback_weights.h"
#include "frcAlgorithm/imglib/blend.h"
#include "frcAlgorithm/imglib/borders.h"

using namespace simd;

namespace {

constexpr int SIDE = CHROMA_CELL_SIDE;
constexpr int FRACTION_BITS = SUBPIXEL_BITS + 1;
constexpr int ONE_SAMPLE = 1 << FRACTION_BITS;
constexpr int LAST_PHASE_NEARER_TO_PREV = 64;

// The share of the right or lower candidates at each place in a block, in 32768ths.
constexpr int16_t POSITION_WEIGHTS[SIDE] = {1 << 12, 3 << 12, 5 << 12, 7 << 12};

// For each fraction of a sample, the weights of a pair of neighbours across and the share of the lower row, laid out
// as a window needs them, so that a block looks them up instead of building them.
struct FractionWeights {
    uint8_t across[ONE_SAMPLE][16];
    int16_t down[ONE_SAMPLE][8];
};

constexpr FractionWeights MakeFractionWeights()
{
    FractionWeights weights{};
    for (int f = 0; f < ONE_SAMPLE; ++f) {
        for (int lane = 0; lane < 16; ++lane) weights.across[f][lane] = lane % 2 ? f : ONE_SAMPLE - f;
        for (int16_t& share : weights.down[f]) share = f << (15 - FRACTION_BITS);
    }
    return weights;
}

constexpr FractionWeights FRACTION_WEIGHTS = MakeFractionWeights();

// Two blocks side by side, row by row.
using Patch = std::array<I16x8, SIDE>;

Matrix<const uint8_t> Input(const ChromaParams& p, const uint8_t* plane)
{
    return InteriorView(plane, {p.width, p.height}, CHROMA_BORDER);
}

int MapPitch(const ChromaParams& p)
{
    return p.width / SIDE + 2;
}

// Where a block's window starts when moved by `v`. One that would lie further out than a block is mirrored back.
int WindowStart(int block, int v, int planeSize)
{
    const int start = block * SIDE - SIDE / 2 + (v >> FRACTION_BITS);
    const bool isInside = static_cast<unsigned>(start + SIDE) < static_cast<unsigned>(planeSize + SIDE);
    return __builtin_expect(isInside, true) ? start : MirrorIndex(start + SIDE, planeSize + SIDE) - SIDE;
}

// A window's rows filtered across by `shares` and then down by `down`. `pairsOfRow` gives the neighbours of a row
// that lies `at` samples from the top, in pairs.
template <class PairsOfRow>
inline Patch Filter(PairsOfRow pairsOfRow, ptrdiff_t pitch, U8x16 shares, I16x8 down)
{
    const auto across = [&](int row) {
        return MulRound(DotPairs(pairsOfRow(row * pitch), shares), Splat<I16x8>(1 << (15 - FRACTION_BITS)));
    };
    Patch patch;
    I16x8 upper = across(0);
    for (int row = 0; row < SIDE; ++row) {
        const I16x8 lower = across(row + 1);
        patch[row] = LerpFraction(upper, lower, down);
        upper = lower;
    }
    return patch;
}

// Two windows side by side, so that one load serves a row of both. Moved by whole samples, as most of a still scene
// is, they are copies.
inline Patch SampleAdjacent(const uint8_t* left, ptrdiff_t pitch, int fx, int fy)
{
    if ((fx | fy) == 0) {
        Patch patch;
        for (int row = 0; row < SIDE; ++row) patch[row] = LoadWidened(left + row * pitch);
        return patch;
    }
    return Filter(
        [=](ptrdiff_t at) {
            return Shuffle(Load<U8x16>(left + at), U8x16{0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8});
        },
        pitch, Load<U8x16>(FRACTION_WEIGHTS.across[fx]), Load<I16x8>(FRACTION_WEIGHTS.down[fy]));
}

// Whether two windows that start at `left` and `left` + SIDE, and `top`, lie side by side inside the plane unmirrored.
template <class V>
inline auto IsAdjacent(V left, V top, Point<int> planeSize)
{
    // Each range as one comparison without sign.
    using Unsigned = std::conditional_t<std::is_same_v<V, int>, unsigned, U32x4>;
    const auto across = As<Unsigned>(left + SIDE) <= static_cast<unsigned>(planeSize.x - SIDE);
    const auto down = As<Unsigned>(top + SIDE) < static_cast<unsigned>(planeSize.y + SIDE);
    return across & down;
}

// The blocks to the left and right of the map's `column`, moved by `v`.
inline Patch SamplePatch(const Matrix<const uint8_t>& plane, int column, int strip, MotionVector v)
{
    const int fx = v.x & (ONE_SAMPLE - 1);
    const int fy = v.y & (ONE_SAMPLE - 1);
    const int left = (column - 1) * SIDE - SIDE / 2 + (v.x >> FRACTION_BITS);
    const int top = strip * SIDE - SIDE / 2 + (v.y >> FRACTION_BITS);
    if (__builtin_expect(IsAdjacent(left, top, {plane.width, plane.height}), true)) {
        return SampleAdjacent(plane.Row(top) + left, plane.pitch, fx, fy);
    }
    const uint8_t* const row = plane.Row(WindowStart(strip, v.y, plane.height));
    const uint8_t* const leftWindow = row + WindowStart(column - 1, v.x, plane.width);
    const uint8_t* const rightWindow = row + WindowStart(column, v.x, plane.width);
    return Filter(
        [=](ptrdiff_t at) {
            return Shuffle(LoadHalves<U8x16>(leftWindow + at, rightWindow + at),
                           U8x16{0, 1, 1, 2, 2, 3, 3, 4, 8, 9, 9, 10, 10, 11, 11, 12});
        },
        plane.pitch, Load<U8x16>(FRACTION_WEIGHTS.across[fx]), Load<I16x8>(FRACTION_WEIGHTS.down[fy]));
}

// Where the windows of the QUAD map entries from `column` on start and which fractions they have, worked out
// together; this holds only when all of them are adjacent.
struct WindowQuad {
    int32_t offset[QUAD];  // from the plane's first sample
    int32_t fx[QUAD];
    int32_t fy[QUAD];
};

inline bool LocateAdjacent(const Matrix<const uint8_t>& plane, const MotionVector* v, int column, int strip,
                           WindowQuad& quad)
{
    const auto vectors = As<I32x4>(LoadQuad(v));
    const I32x4 x = As<I32x4>(As<U32x4>(vectors) << 16) >> 16;
    const I32x4 y = vectors >> 16;
    const I32x4 left = (column - 1) * SIDE - SIDE / 2 + I32x4{0, SIDE, 2 * SIDE, 3 * SIDE} + (x >> FRACTION_BITS);
    const I32x4 top = strip * SIDE - SIDE / 2 + (y >> FRACTION_BITS);
    if (Bits(IsAdjacent(left, top, {plane.width, plane.height})) != (1 << QUAD) - 1) return false;
    Store(quad.offset, top * plane.pitch + left);
    Store(quad.fx, x & (ONE_SAMPLE - 1));
    Store(quad.fy, y & (ONE_SAMPLE - 1));
    return true;
}

// Which of the QUAD vectors from `v` on equal the one before them, as bits 0 to 3.
inline unsigned MovesAsLeft(const MotionVector* v)
{
    return Bits(As<I32x4>(LoadQuad(v - 1)) == As<I32x4>(LoadQuad(v)));
}

// The blocks that a patch shares with its neighbours on either side, where all three move alike.
inline Patch Straddle(const Patch& left, const Patch& right)
{
    Patch patch;
    for (int row = 0; row < SIDE; ++row) {
        patch[row] = As<I16x8>(simd::Straddle(As<U64x2>(left[row]), As<U64x2>(right[row])));
    }
    return patch;
}

// One input's windows of an adjacent quad of map entries.
struct QuadWindows {
    Patch At(int k) const { return SampleAdjacent(plane.data + quad.offset[k], plane.pitch, quad.fx[k], quad.fy[k]); }

    // Whether entry k moves as both its neighbours do.
    bool IsBetween(int k) const { return (movesAsLeft >> k & 3) == 3; }

    const Matrix<const uint8_t>& plane;
    const WindowQuad& quad;
    unsigned movesAsLeft;  // bit k: entry k moves as the one before it, which `left` holds for entry 0
    Patch& left;
};

// Gives `take` the samples of each entry of an adjacent quad from both inputs. An entry that moves as both its
// neighbours do takes the halves of their samples that cover its blocks, so of a run of such entries only every other
// one is sampled. `left` then takes the samples of the last entry.
template <class Take>
inline void SampleQuad(QuadWindows prev, QuadWindows next, Take take)
{
    for (int k = 1; k < QUAD; k += 2) {
        const Patch rightPrev = prev.At(k);
        const Patch rightNext = next.At(k);
        const Patch middlePrev = prev.IsBetween(k - 1) ? Straddle(prev.left, rightPrev) : prev.At(k - 1);
        const Patch middleNext = next.IsBetween(k - 1) ? Straddle(next.left, rightNext) : next.At(k - 1);
        take(k - 1, middlePrev, middleNext);
        take(k, rightPrev, rightNext);
        prev.left = rightPrev;
        next.left = rightNext;
    }
}

// Merges the values that the four cells around two blocks give them, for one row.
I16x8 MergeByPosition(I16x8 aboveLeft, I16x8 belowLeft, I16x8 aboveRight, I16x8 belowRight, int row)
{
    const auto across = LoadHalves<I16x8>(POSITION_WEIGHTS, POSITION_WEIGHTS);
    return LerpFraction(LerpFraction(aboveLeft, aboveRight, across), LerpFraction(belowLeft, belowRight, across),
                        Splat<I16x8>(POSITION_WEIGHTS[row]));
}

// Two map entries, each spread over its block's four lanes.
I16x8 SpreadPair(const uint16_t* entries)
{
    const auto pair = As<U8x16>(I32x4{Load<int32_t>(entries)});
    return As<I16x8>(Shuffle(pair, U8x16{0, 1, 0, 1, 0, 1, 0, 1, 2, 3, 2, 3, 2, 3, 2, 3}));
}

// The candidates of one strip, with `weightOf` giving the blend weight of a map entry.
template <class WeightOf>
void BlendCandidates(const ChromaParams& p, int strip, WeightOf weightOf)
{
    const Matrix<const uint8_t> prev = Input(p, p.prev);
    const Matrix<const uint8_t> next = Input(p, p.next);
    const int pitch = ChromaStripSize(p.width).x;
    const int columns = MapPitch(p);
    for (const int below : {0, 1}) {
        const int firstEntry = (strip + below) * columns;
        const MotionVector* const toPrev = p.fuzzyVecPrev + firstEntry;
        const MotionVector* const toNext = p.fuzzyVecNext + firstEntry;
        int16_t* const asLeftCell = p.chromaCand[below];
        int16_t* const asRightCell = p.chromaCand[2 + below];
        const auto blend = [&](int column, const Patch& fromPrev, const Patch& fromNext) {
            const auto weight = Splat<I16x8>(weightOf(firstEntry + column));
            Patch blended;
            for (int row = 0; row < SIDE; ++row) blended[row] = Lerp(fromPrev[row], fromNext[row], weight);
            return blended;
        };
        const auto sample = [&](int column) {
            return blend(column, SamplePatch(prev, column, strip, toPrev[column]),
                         SamplePatch(next, column, strip, toNext[column]));
        };
        const auto store = [&](int column, const Patch& blended) {
            for (int row = 0; row < SIDE; ++row) {
                StoreLow(asRightCell + row * pitch + (column - 1) * SIDE, blended[row]);
                StoreHigh(asLeftCell + row * pitch + column * SIDE, blended[row]);
            }
        };
        // The outermost entries have a block inside the strip on one side only.
        const Patch first = sample(0);
        for (int row = 0; row < SIDE; ++row) StoreHigh(asLeftCell + row * pitch, first[row]);
        // The samples of the entry before `column`, where its quad was adjacent too.
        Patch leftPrev{}, leftNext{};
        bool hasLeft = false;
        int column = 1;
        for (; column + QUAD < columns; column += QUAD) {
            WindowQuad fromPrev, fromNext;
            if (LocateAdjacent(prev, toPrev + column, column, strip, fromPrev) &&
                LocateAdjacent(next, toNext + column, column, strip, fromNext)) {
                const unsigned known = hasLeft ? 0b1111 : 0b1110;
                SampleQuad({prev, fromPrev, MovesAsLeft(toPrev + column) & known, leftPrev},
                           {next, fromNext, MovesAsLeft(toNext + column) & known, leftNext},
                           [&](int k, const Patch& samplesPrev, const Patch& samplesNext) {
                               store(column + k, blend(column + k, samplesPrev, samplesNext));
                           });
                hasLeft = true;
            } else {
                for (int k = 0; k < QUAD; ++k) store(column + k, sample(column + k));
                hasLeft = false;
            }
        }
        for (; column < columns - 1; ++column) store(column, sample(column));
        const Patch last = sample(columns - 1);
        for (int row = 0; row < SIDE; ++row) StoreLow(asRightCell + row * pitch + (columns - 2) * SIDE, last[row]);
    }
}

// Asks for the rows of the input planes that lie some strips below this one.
void PrefetchInputs(const ChromaParams& p, int strip)
{
    for (int row = 0; row < SIDE; ++row) {
        const Point<int> start{-SIDE / 2, strip * SIDE + row - SIDE / 2};
        const uint8_t* const prev = &Input(p, p.prev).At(start);
        const uint8_t* const next = &Input(p, p.next).At(start);
        const int pitch = Input(p, p.prev).pitch;
        for (int x = 0; x < pitch; x += 64) {
            for (const uint8_t* plane : {prev, next}) PrefetchRows<64, 1>(plane + x, pitch, 4 * SIDE, 0);
        }
    }
}

// Of the two map rows that a strip of blocks reads.
bool FallsBack(const ChromaParams& p, int strip)
{
    return AnyFallsBack(p.fallbackWeight + strip * MapPitch(p), 2 * MapPitch(p));
}

struct StepCosts {
    float candidates = 0;
    float merge = 0;
};

StepCosts InterpolatePlane(const ChromaParams& p, const uint16_t* weights)
{
    StepCosts costs;
    for (int strip = 0; strip <= p.height / SIDE; ++strip) {
        PrefetchInputs(p, strip);
        const bool fallsBack = FallsBack(p, strip);
        if (fallsBack) BlendCellOriChromaNeon(p, strip);
        Stopwatch watch;
        BlendCellNewChromaNeon(p, weights, strip);
        costs.candidates += watch.Lap();
        FuzzyFinalChromaNeon(p, strip, fallsBack);
        costs.merge += watch.Lap();

        const Matrix<uint8_t> merged = TightView(p.chromaMerged, ChromaStripSize(p.width));
        const int top = strip * SIDE - SIDE / 2;
        for (int y = std::max(top, 0); y < std::min(top + SIDE, p.height); ++y) {
            CopyElements(p.out + y * p.width, &merged.At(SIDE / 2, y - top), p.width);
        }
    }
    return costs;
}

}  // namespace

void BlendCellNewChromaNeon(const ChromaParams& p, const uint16_t* weights, int strip)
{
    if (weights) {
        BlendCandidates(p, strip, [=](int entry) { return weights[entry]; });
    } else {
        BlendCandidates(p, strip, [alpha = p.alpha](int) { return alpha; });
    }
}

void BlendCellOriChromaNeon(const ChromaParams& p, int strip)
{
    const Matrix<int16_t> crossfade = TightView(p.chromaOri, ChromaStripSize(p.width));
    const auto weight = Splat<I16x8>(p.phaseWeight);
    for (int row = 0; row < SIDE; ++row) {
        const Point<int> start{-SIDE / 2, strip * SIDE + row - SIDE / 2};
        const uint8_t* const prev = &Input(p, p.prev).At(start);
        const uint8_t* const next = &Input(p, p.next).At(start);
        int16_t* const out = crossfade.Row(row);
        ForEachGroup<8>(crossfade.width,
                        [=](int x) { Store(out + x, Lerp(LoadWidened(prev + x), LoadWidened(next + x), weight)); });
    }
}

void FuzzyFinalChromaNeon(const ChromaParams& p, int strip, bool fallsBack)
{
    const int pitch = ChromaStripSize(p.width).x;
    const uint16_t* const above = p.fallbackWeight + strip * MapPitch(p);
    const uint16_t* const below = above + MapPitch(p);
    const std::array<const int16_t*, 4> candidates{p.chromaCand[0], p.chromaCand[1], p.chromaCand[2], p.chromaCand[3]};
    ForEachGroup<2>(pitch / SIDE, [=, crossfade = p.chromaOri, out = p.chromaMerged](int block) {
        // Of the cells as the candidates are ordered; read only where the strip falls back.
        const auto fallback = [&](int d) { return SpreadPair((d % 2 ? below : above) + block + d / 2); };
        const bool movesToCrossfade = fallsBack && Any(fallback(0) | fallback(1) | fallback(2) | fallback(3));
        for (int row = 0; row < SIDE; ++row) {
            const int at = row * pitch + block * SIDE;
            const auto candidate = [&](int d) { return Load<I16x8>(candidates[d] + at); };
            I16x8 merged = MergeByPosition(candidate(0), candidate(1), candidate(2), candidate(3), row);
            if (movesToCrossfade) {
                merged = Lerp(merged, Load<I16x8>(crossfade + at),
                              MergeByPosition(fallback(0), fallback(1), fallback(2), fallback(3), row));
            }
            StoreLow(out + at, Narrow(merged, merged));
        }
    });
}

void CellInterpolationChroma(const ChromaParams& p)
{
    const StepCosts costs = InterpolatePlane(p, nullptr);
    PrintCost("blendCellNewChromaNeon_", costs.candidates);
    PrintCost("fuzzyFinalChromaNeon_", costs.merge);
}

void CellInterpolationChromaOut(const ChromaParams& p)
{
    InterpolatePlane(p, p.selection);
}

int CCellInterPolationChromaNew::Process()
{
    {
        const CostTimer timer("chromaInterpolation_");
        const ChromaParams& p = mParams;
        if (*p.fallbackFlag) {
            NeonUint8DeEdgeMirror(p.out, p.alpha <= LAST_PHASE_NEARER_TO_PREV ? p.prev : p.next, CHROMA_BORDER,
                                  {p.width, p.height});
        } else {
            (p.indoor ? CellInterpolationChroma : CellInterpolationChromaOut)(p);
        }
    }
    return CAlgoBaseImpl::Process();
}
