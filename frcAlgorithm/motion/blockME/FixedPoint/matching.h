// Measuring candidate vectors and choosing among them. Vectors are in 1/16 pixel of the level being searched.
#pragma once

#include "frcAlgorithm/common/memory/matrix.h"
#include "frcAlgorithm/imglib/sad.h"
#include "frcAlgorithm/motion/motion.h"

// The side of what is compared for a block: the block and the two pixels to its right and below.
constexpr int MATCH_WINDOW = 18;

// The mean of a window's absolute differences, from their sum, scaled so that 255 gives the worst quality.
inline uint16_t SadCost(uint32_t sad)
{
    return std::min<uint32_t>(sad * 256 / (MATCH_WINDOW * MATCH_WINDOW) * 256 / 255, FRC_FIXED_QUALITY_WORST);
}

// The least sum that costs `cost` or more: a window costs less than `cost` exactly where its sum is smaller.
inline uint32_t LeastSadCosting(uint16_t cost)
{
    const uint32_t mean = (255 * cost + 255) / 256;
    return (MATCH_WINDOW * MATCH_WINDOW * mean + 255) / 256;
}

struct MeCandidate {
    uint16_t cost;
    uint16_t weight;
    MotionVector vector;
};

// A block's candidates in the order proposed. Repeats are cheaper to find all at once than as they are added.
struct MeCandidateList {
    static constexpr int CAPACITY = 12;

    // There must be room.
    void Add(MotionVector vector, uint16_t weight)
    {
        vectors[count] = vector;
        weights[count++] = weight;
    }

    // The same, unless it is listed already: then that entry gets the larger weight.
    void AddOnce(MotionVector vector, uint16_t weight)
    {
        for (int i = 0; i < count; ++i) {
            if (Packed(vectors[i]) != Packed(vector)) continue;
            weights[i] = std::max(weights[i], weight);
            return;
        }
        Add(vector, weight);
    }

    // Bit i is set if entry i is listed and holds `vector`.
    unsigned Find(MotionVector vector) const
    {
        unsigned found = 0;
        for (int i = 0; i < CAPACITY; i += QUAD) {
            found |= simd::Bits(simd::Load<simd::I32x4>(vectors + i) == Packed(vector)) << i;
        }
        return found & ((1u << count) - 1);
    }

    // Gives the first of equal vectors the largest of their weights. Bit i of the result is set if entry i is a first.
    // Each vector is looked for once, at its first entry.
    unsigned MergeRepeats()
    {
        unsigned firsts = 0;
        for (unsigned left = (1u << count) - 1; left != 0;) {
            const int first = __builtin_ctz(left);
            const unsigned equal = Find(vectors[first]);
            for (unsigned repeats = equal & (equal - 1); repeats != 0; repeats &= repeats - 1) {
                weights[first] = std::max(weights[first], weights[__builtin_ctz(repeats)]);
            }
            firsts |= 1u << first;
            left &= ~equal;
        }
        return firsts;
    }

    int count = 0;
    MotionVector vectors[CAPACITY] = {};
    uint16_t weights[CAPACITY] = {};
};

constexpr int RANK_WEIGHT_BITS = 16;  // below the product, where the weight alone would lie

// What candidates are chosen by: (65535 - cost) x weight, where that is above 0; else the weight alone, which
// ranks below any such product.
inline uint64_t CandidateRank(MeCandidate candidate)
{
    const uint64_t score = uint64_t{candidate.weight} * (FRC_FIXED_QUALITY_WORST - candidate.cost);
    return std::max<uint64_t>(score << RANK_WEIGHT_BITS, candidate.weight);
}

// The best of candidates that come in any order, each with its place in the order that decides ties: of equal ranks
// the earliest place wins, as if they had been offered by place and a later one taken only if it ranked higher. Each
// candidate is ranked once. The first candidate holds place 0; the others are offered once each, at places 1 to
// LAST_PLACE.
class PlacedCandidate {
public:
    static constexpr int PLACE_BITS = 5;
    static constexpr int LAST_PLACE = (1 << PLACE_BITS) - 1;

    explicit PlacedCandidate(MeCandidate first) : mCandidate(first), mKey(Key(first, 0)) {}

    void Offer(MeCandidate later, int place)
    {
        const uint64_t laterKey = Key(later, place);
        const bool takesLater = laterKey > mKey;  // no branch could be predicted
        mCandidate = simd::As<MeCandidate>(takesLater ? simd::As<uint64_t>(later) : simd::As<uint64_t>(mCandidate));
        mKey = takesLater ? laterKey : mKey;
    }

    // Whether Offer(later, place) would keep the candidate so far; then it would for any larger cost as well.
    bool Keeps(MeCandidate later, int place) const { return Key(later, place) < mKey; }

    // Keeps({0, weight, v}, place), and so for any cost; with no cost the weight alone never ranks.
    bool KeepsAtNoCost(uint16_t weight, int place) const
    {
        return Key((uint64_t{weight} * FRC_FIXED_QUALITY_WORST) << RANK_WEIGHT_BITS, place) < mKey;
    }

    MeCandidate Best() const { return mCandidate; }

private:
    // A rank is below 2^48.
    static uint64_t Key(uint64_t rank, int place) { return rank << PLACE_BITS | (LAST_PLACE - place); }
    static uint64_t Key(MeCandidate candidate, int place) { return Key(CandidateRank(candidate), place); }

    MeCandidate mCandidate;
    uint64_t mKey;
};

// A block's list is offered at places 1 to CAPACITY and the null vector after it.
static_assert(MeCandidateList::CAPACITY + 1 <= PlacedCandidate::LAST_PLACE);

// The whole-pixel vectors that the block at one position may take: within the range, and keeping it inside the image.
struct ClampRectangle {
    // Both corners at once: saturating to 16 bits keeps what lies beyond the range beyond it.
    ClampRectangle(Point<int> pos, Point<int> lastPos, MotionVector limit)
    {
        const simd::I32x4 reach = simd::I32x4{-pos.x, -pos.y, lastPos.x - pos.x, lastPos.y - pos.y} * SUBPIXELS;
        const VectorQuad corners = simd::Clamp(simd::Narrow(reach, reach), -SplatQuad(limit), SplatQuad(limit));
        low = simd::As<VectorQuad>(simd::Splat<simd::I32x4>(simd::As<simd::I32x4>(corners)[0]));
        high = simd::As<VectorQuad>(simd::Splat<simd::I32x4>(simd::As<simd::I32x4>(corners)[1]));
    }

    VectorQuad low;
    VectorQuad high;
};

// Halves round away from zero.
inline VectorQuad RoundClampVector(const ClampRectangle& rectangle, VectorQuad v)
{
    return simd::Clamp((v + SUBPIXELS / 2 + (v < 0)) & -SUBPIXELS, rectangle.low, rectangle.high);
}

// The block at one position of the first image, to be matched in the second. Both are interiors of padded images.
class BlockMatcher {
public:
    BlockMatcher(const Matrix<uint8_t>& first, const Matrix<uint8_t>& second, Point<int> pos)
        : mBlock(&first.At(pos), first.pitch), mUnmoved(&second.At(pos)), mPitch(second.pitch)
    {}

    // The summed difference over the window along `v`, a whole number of pixels.
    uint32_t BlockMatchSad(MotionVector v) const { return mBlock.Sad(Moved(v), mPitch); }

    // The same, or the sum over the first rows if `settled` holds for it; see Block18x18::Sad.
    template <class Settled>
    uint32_t BlockMatchSad(MotionVector v, Settled settled) const
    {
        return mBlock.Sad(Moved(v), mPitch, settled);
    }

    uint16_t BlockMatchCost(MotionVector v) const { return SadCost(BlockMatchSad(v)); }

private:
    const uint8_t* Moved(MotionVector v) const
    {
        return mUnmoved + (v.y >> SUBPIXEL_BITS) * mPitch + (v.x >> SUBPIXEL_BITS);
    }

    Block18x18 mBlock;
    const uint8_t* mUnmoved;
    ptrdiff_t mPitch;
};
