// Measuring candidate vectors and choosing among them. Vectors are in 1/16 pixel of the level being searched.
#pragma once

#include "frcAlgorithm/common/memory/matrix.h"
#include "frcAlgorithm/imglib/sad.h"
#include "frcAlgorithm/motion/motion.h"

// The side of what is compared for a block: the block and the two pixels to its right and below.
constexpr int MATCH_WINDOW = 18;

// Where a candidate comes from; it decides nothing.
enum CandidateTag : int32_t { TAG_SPATIAL = 0, TAG_TEMPORAL = 1, TAG_RANDOM = 2, TAG_REGIONAL = 3, TAG_COARSE = 5 };

struct MeCandidate {
    uint16_t cost;
    uint16_t weight;
    MotionVector vector;
    CandidateTag tag;
};

struct MeCandidateList {
    static constexpr int CAPACITY = 12;

    // A vector that is listed already only gets the larger weight. A new one is dropped if the list is full.
    void Add(MotionVector vector, uint16_t weight, CandidateTag tag)
    {
        for (MeCandidate& listed : *this) {
            if (Packed(listed.vector) != Packed(vector)) continue;
            listed.weight = std::max(listed.weight, weight);
            return;
        }
        if (count < CAPACITY) candidates[count++] = {FRC_FIXED_QUALITY_WORST, weight, vector, tag};
    }

    MeCandidate* begin() { return candidates; }
    MeCandidate* end() { return candidates + count; }

    int count = 0;
    MeCandidate candidates[CAPACITY];
};

// The index of the first candidate with the largest (65535 - cost) x weight. Where that is 0 for all, the weight
// alone decides.
inline int SelectBestCandidate(const MeCandidateList& list)
{
    int best = 0;
    uint64_t bestRank = 0;
    for (int i = 0; i < list.count; ++i) {
        const MeCandidate& candidate = list.candidates[i];
        const uint64_t score = uint64_t{candidate.weight} * (FRC_FIXED_QUALITY_WORST - candidate.cost);
        const uint64_t rank = score != 0 ? score << 16 : candidate.weight;
        best = rank > bestRank ? i : best;
        bestRank = std::max(rank, bestRank);
    }
    return best;
}

// Halves round away from zero.
constexpr Point<int> RoundToPixels(MotionVector v)
{
    const auto round = [](int c) { return (c + SUBPIXELS / 2 - (c < 0)) >> SUBPIXEL_BITS; };
    return {round(v.x), round(v.y)};
}

struct ClampRectangle {
    Point<int> blockSize;
    Point<int> imageSize;
};

// Rounds to whole pixels, limits the vertical part, and keeps the block at (x, y) inside the image when moved.
inline MotionVector RoundClampVectorAt(const ClampRectangle& rectangle, int x, int y, MotionVector v)
{
    const Point<int> last = rectangle.imageSize - rectangle.blockSize;
    const Point<int> pixels = RoundToPixels(v);
    const int dx = std::min(std::max(pixels.x, -x), last.x - x);
    const int dy = std::min(std::max(std::clamp(pixels.y, -MAX_DISPLACEMENT.y, MAX_DISPLACEMENT.y), -y), last.y - y);
    return MotionVector::Of(dx, dy) * SUBPIXELS;
}

inline MotionVector RoundClampVector(const ClampRectangle& rectangle, Point<int> pos, MotionVector v)
{
    return RoundClampVectorAt(rectangle, pos.x, pos.y, v);
}

// The mean difference over the window, scaled so that 255 gives the worst quality.
constexpr uint16_t CostOfSad(uint32_t sad)
{
    return std::min<uint32_t>(sad * 256 / (MATCH_WINDOW * MATCH_WINDOW) * 256 / 255, FRC_FIXED_QUALITY_WORST);
}

// Compares the window at `pos` of `first` with the one that `v` leads to in `second`. Both are interiors of
// padded images.
inline uint16_t BlockMatchCost(const Matrix<uint8_t>& first, const Matrix<uint8_t>& second, Point<int> pos,
                               MotionVector v)
{
    return CostOfSad(NeonSad18x18(&first.At(pos), &second.At(pos + RoundToPixels(v)), first.pitch, second.pitch));
}
