#include "frcAlgorithm/motion/blockME/candidate_search.h"

#include <numeric>

#include "frcAlgorithm/motion/blockME/FixedPoint/matching.h"
#include "frcAlgorithm/motion/blockME/FixedPoint/padding.h"
#include "frcAlgorithm/motion/blockME/FixedPoint/temporal_candidates.h"

namespace {

constexpr int LEVEL_SCALE = 4;  // from one searched level to the next
constexpr uint16_t REGIONAL_WEIGHT = 101;
constexpr int WALK_PATIENCE = 10;  // misses in a row that end a random walk
constexpr int NARROW_ROW_BORDER = MATCH_WINDOW + 6;

enum Direction { FORWARD, BACKWARD };
enum Reach { NARROW, WIDE };

int MeanCost(const Matrix<uint16_t>& qualities)
{
    int64_t sum = 0;
    for (int y = 0; y < qualities.height; ++y)
        sum = std::accumulate(qualities.Row(y), qualities.Row(y) + qualities.width, sum);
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
    void SearchBlock(Point<int> block, MotionVector firstPick, MotionVector secondPick);
    void AddCoarseCandidates(MeCandidateList& list, Point<int> block) const;
    void AddSpatialCandidates(MeCandidateList& list, Point<int> block) const;
    void AddRandomCandidates(MeCandidateList& list, int firstSeed, Point<int> pos);
    void RandomWalkRefine(MeCandidate& best, Point<int> pos);

    MotionPairMemory& Current(CPyramidLevelData& level) const
    {
        return mBackward ? level.currentBck : level.currentFwd;
    }
    MotionVector Oriented(MotionVector forward) const { return mBackward ? -forward : forward; }
    MotionVector Perturbed(MotionVector v) { return v + mLevel.random.RandomVector(mRadius); }
    MotionVector Clamped(Point<int> pos, MotionVector v) const
    {
        return ClampToRange(Widened(RoundClampVector(mRectangle, pos, v)), mLimit);
    }

    const bool mBackward;
    const bool mWide;
    const MeSearchParams mParams;
    CPyramidLevelData& mLevel;
    const MotionPair mResult;
    const ClampRectangle mRectangle;
    const MotionVector mLimit;
    const int mRadius;
    int mWalkThreshold = FRC_FIXED_QUALITY_WORST;  // a block walks if it costs more
    Matrix<uint8_t> mFirst;
    Matrix<uint8_t> mSecond;
    Matrix<MotionVector> mCoarse;
    Matrix<MotionVector> mTemporal;
    Matrix<uint16_t> mCoherence;
};

SearchPass::SearchPass(Direction direction, Reach reach, const MeSearchParams& params, CPyramidLevelData& level,
                       const MeSearchBuffers& buffers, bool smallRange)
    : mBackward(direction == BACKWARD),
      mWide(reach == WIDE),
      mParams(params),
      mLevel(level),
      mResult(Current(level).View()),
      mRectangle{level.geometry.blockSize, level.levelFrameSize},
      mLimit(VectorLimit(smallRange)),
      mRadius(!level.coarser && level.finer ? 2 : 4)
{
    const BlockMatch& images = mBackward ? level.matchBck : level.matchFwd;
    const Point<int> secondBorder = MeSearchBuffers::LARGEST_SECOND_BORDER;
    mFirst = PadImageReplicate(images.imageFirst, buffers.padFirst, MATCH_WINDOW, MATCH_WINDOW);
    mSecond = PadImageReplicate(images.imageSecond, buffers.padSecond, secondBorder.x,
                                mWide && !mBackward ? secondBorder.y : NARROW_ROW_BORDER);

    const MotionPairMemory& history = mBackward ? level.historyBck : level.historyFwd;
    mTemporal = MirrorPadVectorPlane(history.first.vectors, buffers.temporalField, mWide ? 4 : 2);
    mCoherence = (mWide ? VectorCoherence5x5Neon : VectorCoherence3x3)(mTemporal, buffers.coherenceMap);

    if (level.coarser) {
        const MotionMemory& coarse = Current(*level.coarser).first;
        mCoarse = PadVectorPlane(coarse.vectors, buffers.coarseField);
        if (mWide && !smallRange) mWalkThreshold = MeanCost(coarse.qualities);
    }
}

// In raster order: a block reads its neighbours' results and draws the next random numbers.
void SearchPass::Run()
{
    const Point<int> count = mLevel.geometry.count;
    for (int row = 0; row < count.y; ++row) {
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
    MeCandidateList proposed;
    if (mLevel.coarser) AddCoarseCandidates(proposed, block);
    const int firstSeed = std::max(proposed.count - 1, 0);
    AddSpatialCandidates(proposed, block);
    AddRandomCandidates(proposed, firstSeed, pos);
    proposed.Add(firstPick * SUBPIXELS, mParams.temporalWeight, TAG_TEMPORAL);
    proposed.Add(secondPick * SUBPIXELS, mParams.temporalWeight, TAG_TEMPORAL);
    const MotionVector regional = Oriented(mLevel.distribution.GetDominantVector(block.x, block.y));
    proposed.Add(regional * SUBPIXELS, REGIONAL_WEIGHT, TAG_REGIONAL);

    MeCandidateList list;
    for (const MeCandidate& candidate : proposed)
        list.Add(Clamped(pos, candidate.vector), candidate.weight, candidate.tag);
    list.Add(nullVector, mParams.zeroWeight, TAG_SPATIAL);

    const uint16_t nullCost = BlockMatchCost(mFirst, mSecond, pos, nullVector);
    for (MeCandidate& candidate : list) {
        candidate.cost =
            candidate.vector == nullVector ? nullCost : BlockMatchCost(mFirst, mSecond, pos, candidate.vector);
    }
    MeCandidate best = list.candidates[SelectBestCandidate(list)];
    if (best.cost > mWalkThreshold) RandomWalkRefine(best, pos);

    const MotionVector found = best.vector / SUBPIXELS;
    mResult.first.vectors.At(block) = found;
    mResult.first.qualities.At(block) = best.cost;
    mResult.second.vectors.At(block) = nullVector;
    mResult.second.qualities.At(block) = nullCost;
    mLevel.distribution.AddVector(found.x, found.y, !mBackward, block.x, block.y, true);
}

void SearchPass::AddCoarseCandidates(MeCandidateList& list, Point<int> block) const
{
    constexpr int SCALE = LEVEL_SCALE * SUBPIXELS;
    const Point<int> above = block / LEVEL_SCALE;
    const Point<int> ahead = (block + Point<int>{1, mBackward}) / LEVEL_SCALE;
    const MotionVector regional = Oriented(mLevel.coarser->distribution.GetDominantVector(above.x, above.y));
    list.Add(regional * SCALE, mParams.coarseWeight, TAG_REGIONAL);
    list.Add(mCoarse.At(above) * SCALE, mParams.coarseWeight, TAG_COARSE);
    list.Add(mCoarse.At(ahead) * SCALE, mParams.coarseWeight, TAG_COARSE);
}

void SearchPass::AddSpatialCandidates(MeCandidateList& list, Point<int> block) const
{
    for (const Point<int> step : {Point<int>{-1, -1}, {0, -1}, {-1, 0}}) {
        const Point<int> neighbour = block + step;
        if (neighbour.x < 0 || neighbour.y < 0) continue;
        list.Add(mResult.first.vectors.At(neighbour) * SUBPIXELS, mParams.spatialWeight, TAG_SPATIAL);
    }
}

// The seeds are the last coarse candidate and the spatial ones that were new.
void SearchPass::AddRandomCandidates(MeCandidateList& list, int firstSeed, Point<int> pos)
{
    const auto addNear = [&](MotionVector seed, int weight) {
        const MotionVector v = Perturbed(seed);
        list.Add(mBackward || mWide ? RoundClampVector(mRectangle, pos, v) : v, weight, TAG_RANDOM);
    };
    const MeCandidate* seeds = list.candidates + firstSeed;
    const int seedCount = list.count - firstSeed;
    if (seedCount == 3) addNear(NearMedian(seeds[0].vector, seeds[1].vector, seeds[2].vector), mParams.spatialWeight);
    for (int i = 0; i < std::min(seedCount, 3); ++i) addNear(seeds[i].vector, mParams.randomWeight);
}

void SearchPass::RandomWalkRefine(MeCandidate& best, Point<int> pos)
{
    for (int misses = 0; misses < WALK_PATIENCE;) {
        const MotionVector step = Clamped(pos, Perturbed(best.vector));
        const uint16_t cost = BlockMatchCost(mFirst, mSecond, pos, step);
        if (cost < best.cost) {
            best.vector = step;
            best.cost = cost;
            misses = 0;
        } else {
            ++misses;
        }
    }
}

}  // namespace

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
