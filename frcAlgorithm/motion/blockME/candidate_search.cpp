#include "frcAlgorithm/motion/blockME/candidate_search.h"

#include <numeric>

#include "frcAlgorithm/motion/blockME/FixedPoint/matching.h"
#include "frcAlgorithm/motion/blockME/FixedPoint/padding.h"
#include "frcAlgorithm/motion/blockME/FixedPoint/temporal_candidates.h"

namespace {

constexpr int LEVEL_SCALE_BITS = 2;
constexpr int LEVEL_SCALE = 1 << LEVEL_SCALE_BITS;  // from one searched level to the next
constexpr uint16_t REGIONAL_WEIGHT = 101;
constexpr int WALK_PATIENCE = 10;  // misses in a row that end a random walk

enum Direction { FORWARD, BACKWARD };
enum Reach { NARROW, WIDE };

int MeanCost(const Matrix<uint16_t>& qualities)
{
    int64_t sum = 0;
    for (int y = 0; y < qualities.height; ++y) {
        sum = std::accumulate(qualities.Row(y), qualities.Row(y) + qualities.width, sum);
    }
    return static_cast<int>(sum / std::max(Area(qualities.Size()), 1));
}

// The median, unless `q` is the smallest of the three: then it is `q`.
MotionVector NearMedian(MotionVector p, MotionVector q, MotionVector t)
{
    return {std::min(q.x, std::max(p.x, t.x)), std::min(q.y, std::max(p.y, t.y))};
}

class SearchPass {
public:
    SearchPass(Direction direction, Reach reach, const MeSearchParams& params, CPyramidLevelData& level,
               const MeSearchBuffers& buffers, bool smallRange);

    void Run();

private:
    void PadImages(const MeSearchBuffers& buffers);
    void SearchBlock(Point<int> block, MotionVector firstPick, MotionVector secondPick);
    void AddCoarseCandidates(MeCandidateList& list, Point<int> block) const;
    void AddSpatialCandidates(MeCandidateList& list, Point<int> block) const;
    void AddRandomCandidates(MeCandidateList& list, int firstSeed);
    MeCandidate ChooseCandidate(MeCandidateList& list, const BlockMatcher& matcher, uint16_t nullCost) const;
    void RandomWalkRefine(MeCandidate& best, const ClampRectangle& rectangle, const BlockMatcher& matcher);

    MotionPairMemory& Current(CPyramidLevelData& level) const
    {
        return mBackward ? level.currentBck : level.currentFwd;
    }
    MotionVector Oriented(MotionVector forward) const { return mBackward ? -forward : forward; }
    MotionVector Perturbed(MotionVector v) { return v + mLevel.random.Next(); }

    const bool mBackward;
    const bool mWide;
    const MeSearchParams mParams;
    CPyramidLevelData& mLevel;
    const MotionPair mResult;
    const Point<int> mLastPos;  // of a block that lies inside the image
    const MotionVector mLimit;
    const int mRadius;
    int mWalkThreshold = FRC_FIXED_QUALITY_WORST;  // a block walks if it costs more
    VectorDistribution::Row mRegions{};            // of the row being searched
    VectorDistribution::Row mCoarseRegions{};      // of the coarser level's row above it
    MotionVector mRegional[3] = {};                // their dominant vectors as candidates, by region
    MotionVector mCoarseRegional[3] = {};
    Matrix<uint8_t> mFirst;
    Matrix<uint8_t> mSecond;
    Matrix<MotionVector> mCoarse;
    Matrix<MotionVector> mTemporal;
    Matrix<uint16_t> mCoherence;
    Matrix<uint16_t> mForwardNullCosts;  // of the same windows, if the backward pass shares the forward pass's copies
};

SearchPass::SearchPass(Direction direction, Reach reach, const MeSearchParams& params, CPyramidLevelData& level,
                       const MeSearchBuffers& buffers, bool smallRange)
    : mBackward(direction == BACKWARD),
      mWide(reach == WIDE),
      mParams(params),
      mLevel(level),
      mResult(Current(level).View()),
      mLastPos(level.levelFrameSize - level.geometry.blockSize),
      mLimit(VectorLimit(smallRange)),
      mRadius(RandomStepRadius(level))
{
    PadImages(buffers);
    const MotionPairMemory& history = mBackward ? level.historyBck : level.historyFwd;
    mTemporal = MirrorPadVectorPlane(history.first.vectors, buffers.temporalField, mWide ? 4 : 2);
    mCoherence = (mWide ? VectorCoherence5x5Neon : VectorCoherence3x3)(mTemporal, buffers.coherenceMap);

    if (level.coarser) {
        const MotionMemory& coarse = Current(*level.coarser).first;
        mCoarse = PadVectorPlane(coarse.vectors, buffers.coarseField);
        if (mWide && !smallRange) mWalkThreshold = MeanCost(coarse.qualities);
    }
}

// The backward pass takes over the forward pass's copies, unless a partial last column of blocks makes windows run
// past the second image's border, and so makes its exact width matter. With the copies it takes over the costs of no
// motion, as a sum of differences does not depend on which image is the first.
void SearchPass::PadImages(const MeSearchBuffers& buffers)
{
    BlockMatch& images = mBackward ? mLevel.matchBck : mLevel.matchFwd;
    if (mBackward && mLevel.levelFrameSize.x % BLOCK_SIDE == 0) {
        images.paddedFirst = mLevel.matchFwd.paddedSecond;
        images.paddedSecond = mLevel.matchFwd.paddedFirst;
        mForwardNullCosts = mLevel.currentFwd.second.qualities;
    } else {
        const Point<int> border = MeSearchBuffers::SECOND_BORDER;
        images.paddedFirst = PadImageReplicate(images.imageFirst, buffers.padFirst, MATCH_WINDOW, MATCH_WINDOW);
        images.paddedSecond = PadImageReplicate(images.imageSecond, buffers.padSecond, border.x, border.y);
    }
    mFirst = images.paddedFirst;
    mSecond = images.paddedSecond;
}

// In raster order: a block reads its neighbours' results and draws the next random numbers.
void SearchPass::Run()
{
    const Point<int> count = mLevel.geometry.count;
    for (int row = 0; row < count.y; ++row) {
        mRegions = mLevel.distribution.RowOf(row);
        if (mLevel.coarser) mCoarseRegions = mLevel.coarser->distribution.RowOf(row / LEVEL_SCALE);
        for (int region = 0; region < 3; ++region) {
            mRegional[region] = Oriented(mRegions.dominant[region]) * SUBPIXELS;
            mCoarseRegional[region] = Oriented(mCoarseRegions.dominant[region]) * (LEVEL_SCALE * SUBPIXELS);
        }
        int column = 0;
        simd::ForEachGroup<QUAD>(count.x, [&](int left) {
            const TemporalPicks picks = (mWide ? PickTemporal5x5 : PickTemporal3x3)(mTemporal, mCoherence, {left, row});
            for (; column < left + QUAD; ++column) {
                SearchBlock({column, row}, picks.first[column - left], picks.second[column - left]);
            }
        });
    }
}

void SearchPass::SearchBlock(Point<int> block, MotionVector firstPick, MotionVector secondPick)
{
    const Point<int> pos = block * BLOCK_SIDE;
    const BlockMatcher matcher(mFirst, mSecond, pos);
    const uint16_t nullCost = mForwardNullCosts.data ? mForwardNullCosts.At(block) : matcher.BlockMatchCost(nullVector);

    MeCandidateList list;
    if (mLevel.coarser) AddCoarseCandidates(list, block);
    const int firstSeed = std::max(list.count - 1, 0);
    AddSpatialCandidates(list, block);
    AddRandomCandidates(list, firstSeed);
    list.Add(firstPick * SUBPIXELS, mParams.temporalWeight);
    list.Add(secondPick * SUBPIXELS, mParams.temporalWeight);
    const int region = mRegions.Region(block.x);
    list.Add(mRegional[region], REGIONAL_WEIGHT);

    const ClampRectangle rectangle(pos, mLastPos, mLimit);
    for (int i = 0; i < MeCandidateList::CAPACITY; i += QUAD) {
        simd::Store(list.vectors + i, RoundClampVector(rectangle, LoadQuad(list.vectors + i)));
    }
    MeCandidate best = ChooseCandidate(list, matcher, nullCost);
    if (best.cost > mWalkThreshold) RandomWalkRefine(best, rectangle, matcher);

    // A whole number of pixels, which a shift divides out exactly.
    const MotionVector found = MotionVector::Of(best.vector.x >> SUBPIXEL_BITS, best.vector.y >> SUBPIXEL_BITS);
    simd::PrefetchRows<BLOCK_SIDE, BLOCK_SIDE>(&mFirst.At(pos), mFirst.pitch, MATCH_WINDOW, block.x);
    simd::PrefetchRows<BLOCK_SIDE, BLOCK_SIDE>(&mSecond.At(pos.x, pos.y + std::max<int>(found.y, 0)), mSecond.pitch,
                                               MATCH_WINDOW + mRadius, block.x);
    mResult.first.vectors.At(block) = found;
    mResult.first.qualities.At(block) = best.cost;
    mResult.second.vectors.At(block) = nullVector;
    mResult.second.qualities.At(block) = nullCost;
    mLevel.distribution.AddVector(found.x, found.y, !mBackward, mRegions, region);
}

void SearchPass::AddCoarseCandidates(MeCandidateList& list, Point<int> block) const
{
    constexpr int SCALE = LEVEL_SCALE * SUBPIXELS;
    // Blocks do not lie left of or above the image, so the shift divides as the level scale does.
    const auto coarser = [](Point<int> at) { return Point<int>{at.x >> LEVEL_SCALE_BITS, at.y >> LEVEL_SCALE_BITS}; };
    const Point<int> above = coarser(block);
    const Point<int> ahead = coarser(block + Point<int>{1, mBackward});
    list.AddOnce(mCoarseRegional[mCoarseRegions.Region(above.x)], mParams.coarseWeight);
    list.AddOnce(mCoarse.At(above) * SCALE, mParams.coarseWeight);
    list.AddOnce(mCoarse.At(ahead) * SCALE, mParams.coarseWeight);
}

void SearchPass::AddSpatialCandidates(MeCandidateList& list, Point<int> block) const
{
#pragma GCC unroll 3
    for (const Point<int> step : {Point<int>{-1, -1}, {0, -1}, {-1, 0}}) {
        const Point<int> neighbour = block + step;
        if (neighbour.x < 0 || neighbour.y < 0) continue;
        list.AddOnce(mResult.first.vectors.At(neighbour) * SUBPIXELS, mParams.spatialWeight);
    }
}

// The seeds are the last coarse candidate and the spatial ones that were new. A fourth takes the median's place in
// the list, which therefore never overflows.
void SearchPass::AddRandomCandidates(MeCandidateList& list, int firstSeed)
{
    const MotionVector* seeds = list.vectors + firstSeed;
    const int seedCount = list.count - firstSeed;
    if (seedCount == 3) list.Add(Perturbed(NearMedian(seeds[0], seeds[1], seeds[2])), mParams.spatialWeight);
    for (int i = 0; i < std::min(seedCount, 3); ++i) list.Add(Perturbed(seeds[i]), mParams.randomWeight);
}

// The null vector comes last, unless it is listed already or the list is full of other vectors. Its cost is
// `nullCost` wherever it stands. The choice is that of ranking the candidates in the order listed, but the null
// vector, whose cost is known, is offered first: the better the best so far, the more often the others' weights or
// first rows show that they cannot win, before their sums are known.
MeCandidate SearchPass::ChooseCandidate(MeCandidateList& list, const BlockMatcher& matcher, uint16_t nullCost) const
{
    const unsigned distinct = list.MergeRepeats();
    const unsigned nulls = list.Find(nullVector) & distinct;
    const uint16_t zeroWeight = mParams.zeroWeight;
    if (nulls) list.weights[__builtin_ctz(nulls)] = std::max(list.weights[__builtin_ctz(nulls)], zeroWeight);

    PlacedCandidate best({FRC_FIXED_QUALITY_WORST, 0, list.vectors[0]});
    if (distinct != (1u << MeCandidateList::CAPACITY) - 1) {
        best.Offer({nullCost, zeroWeight, nullVector}, MeCandidateList::CAPACITY + 1);
    }
    if (nulls) best.Offer({nullCost, list.weights[__builtin_ctz(nulls)], nullVector}, __builtin_ctz(nulls) + 1);

    for (unsigned left = distinct & ~nulls; left != 0; left &= left - 1) {
        const int i = __builtin_ctz(left);
        const uint16_t weight = list.weights[i];
        const MotionVector vector = list.vectors[i];
        bool lost = false;  // as the rows asked about last show
        const auto hopeless = [&](uint32_t part) { return lost = best.Keeps({SadCost(part), weight, vector}, i + 1); };
        if (best.KeepsAtNoCost(weight, i + 1)) continue;
        const uint32_t sad = matcher.BlockMatchSad(vector, hopeless);
        if (!lost) best.Offer({SadCost(sad), weight, vector}, i + 1);
    }
    return best.Best();
}

// A step is taken if it costs less, which its sum of differences tells as soon as it is known, and often its first
// rows do; a step that stays where it is misses unmeasured, since the best so far costs what it costs. However the
// costs turn out, as many more steps follow as misses are still missing: their random parts are drawn ahead, in order,
// so that the costs need not wait for the generator.
void SearchPass::RandomWalkRefine(MeCandidate& best, const ClampRectangle& rectangle, const BlockMatcher& matcher)
{
    uint32_t cheaperSad = LeastSadCosting(best.cost);
    MotionVector moves[WALK_PATIENCE];
    for (int misses = 0; misses < WALK_PATIENCE;) {
        const int ahead = WALK_PATIENCE - misses;
        for (int i = 0; i < ahead; ++i) moves[i] = mLevel.random.Next();
        for (int i = 0; i < ahead; ++i) {
            const VectorQuad clamped = RoundClampVector(rectangle, SplatQuad(best.vector + moves[i]));
            const MotionVector step{clamped[0], clamped[1]};
            if (Packed(step) == Packed(best.vector)) {
                ++misses;
                continue;
            }
            const uint32_t sad =
                matcher.BlockMatchSad(step, [cheaperSad](uint32_t part) { return part >= cheaperSad; });
            if (sad < cheaperSad) {
                best.vector = step;
                best.cost = SadCost(sad);
                cheaperSad = LeastSadCosting(best.cost);
                misses = 0;
            } else {
                ++misses;
            }
        }
    }
}

}  // namespace

int RandomStepRadius(const CPyramidLevelData& level)
{
    return !level.coarser && level.finer ? 2 : RandomGenerator::MAX_RADIUS;
}

bool IsSearchable(const BlocksCalc& grid)
{
    return grid.blockSize == point(BLOCK_SIDE) && grid.count.x >= QUAD && grid.frameSize.y >= BLOCK_SIDE;
}

void MeSearchFwd3x3(const MeSearchParams& params, CPyramidLevelData& level, const MeSearchBuffers& buffers,
                    bool smallRange)
{
    SearchPass(FORWARD, NARROW, params, level, buffers, smallRange).Run();
}

void MeSearchBck3x3(const MeSearchParams& params, CPyramidLevelData& level, const MeSearchBuffers& buffers,
                    bool smallRange)
{
    SearchPass(BACKWARD, NARROW, params, level, buffers, smallRange).Run();
}

void MeSearchFwd5x5(const MeSearchParams& params, CPyramidLevelData& level, const MeSearchBuffers& buffers,
                    bool smallRange)
{
    SearchPass(FORWARD, WIDE, params, level, buffers, smallRange).Run();
}

void MeSearchBck5x5(const MeSearchParams& params, CPyramidLevelData& level, const MeSearchBuffers& buffers,
                    bool smallRange)
{
    SearchPass(BACKWARD, WIDE, params, level, buffers, smallRange).Run();
}
