#include "frcAlgorithm/motion/blockME/FixedPoint/temporal_candidates.h"

using namespace simd;

namespace {

constexpr int LARGEST_COHERENT_LENGTH = 447;  // as a ScaledLength

// Weights by position in the window: how much a neighbour counts, and how much its being different does.
template <int SIDE>
struct Window {
    int nearness[SIDE][SIDE];
    int novelty[SIDE][SIDE];
};

constexpr Window<3> NARROW = {
    {{3, 4, 3}, {4, 8, 4}, {3, 4, 3}},
    {{2, 2, 2}, {2, 1, 2}, {2, 2, 2}},
};
constexpr Window<5> WIDE = {
    {{2, 2, 2, 2, 2}, {2, 3, 4, 3, 2}, {2, 4, 8, 4, 2}, {2, 3, 4, 3, 2}, {2, 2, 2, 2, 2}},
    {{4, 4, 4, 4, 4}, {4, 2, 2, 2, 4}, {4, 2, 1, 2, 4}, {4, 2, 2, 2, 4}, {4, 4, 4, 4, 4}},
};

// Column by column; the picks depend on the order. Unrolled, so that the weights are constants.
template <int SIDE, class Visit>
void ForEachNeighbour(const Window<SIDE>& window, Point<int> centre, Visit visit)
{
#pragma GCC unroll 5
    for (int i = 0; i < SIDE; ++i) {
#pragma GCC unroll 5
        for (int j = 0; j < SIDE; ++j) {
            visit(centre + Point<int>{i, j} - point(SIDE / 2), window.nearness[j][i], window.novelty[j][i]);
        }
    }
}

template <int SIDE>
Matrix<uint16_t> VectorCoherence(const Window<SIDE>& window, Matrix<MotionVector> field, uint16_t* storage)
{
    constexpr int RADIUS = SIDE / 2;
    const Matrix<uint16_t> map = InteriorView(storage, field.Size(), RADIUS);
    for (int y = -RADIUS; y < field.height + RADIUS; ++y) {
        ForEachGroup<QUAD>(map.pitch, [&](int column) {
            const Point<int> at{column - RADIUS, y};
            const VectorQuad centre = LoadQuad(&field.At(at));
            I32x4 total{};
            ForEachNeighbour(window, at, [&](Point<int> neighbour, int nearness, int /*novelty*/) {
                total += (ScaledLength(LoadQuad(&field.At(neighbour)) - centre) <= LARGEST_COHERENT_LENGTH) & nearness;
            });
            StoreMapQuad(&map.At(at), total);
        });
    }
    return map;
}

// A neighbour takes the pick when its claim(vectors, coherence, nearness, novelty) exceeds `hurdle` times the
// coherence of the pick so far.
template <int SIDE, class Claim>
VectorQuad Pick(const Window<SIDE>& window, const Matrix<MotionVector>& field, const Matrix<uint16_t>& coherence,
                Point<int> firstBlock, int hurdle, Claim claim)
{
    I32x4 pick{};
    I32x4 toBeat{};
    ForEachNeighbour(window, firstBlock, [&](Point<int> neighbour, int nearness, int novelty) {
        const VectorQuad vectors = LoadQuad(&field.At(neighbour));
        const I32x4 coherent = LoadMapQuad(&coherence.At(neighbour));
        const I32x4 takes = claim(vectors, coherent, nearness, novelty) > toBeat;
        pick = takes ? As<I32x4>(vectors) : pick;
        toBeat = takes ? coherent * hurdle : toBeat;
    });
    return As<VectorQuad>(pick);
}

template <int SIDE>
TemporalPicks PickTemporal(const Window<SIDE>& window, const Matrix<MotionVector>& field,
                           const Matrix<uint16_t>& coherence, Point<int> firstBlock)
{
    const auto byNearness = [](VectorQuad, I32x4 coherent, int nearness, int) { return coherent * nearness; };
    const VectorQuad first = Pick(window, field, coherence, firstBlock, 2, byNearness);
    const auto byNovelty = [first](VectorQuad vectors, I32x4 coherent, int, int novelty) {
        return coherent * (VectorDistance(vectors, first) * novelty + 1);
    };
    TemporalPicks picks;
    Store(picks.first, first);
    Store(picks.second, Pick(window, field, coherence, firstBlock, 1, byNovelty));
    return picks;
}

}  // namespace

Matrix<uint16_t> VectorCoherence3x3(const Matrix<MotionVector>& field, uint16_t* storage)
{
    return VectorCoherence(NARROW, field, storage);
}

Matrix<uint16_t> VectorCoherence5x5Neon(const Matrix<MotionVector>& field, uint16_t* storage)
{
    return VectorCoherence(WIDE, field, storage);
}

TemporalPicks PickTemporal3x3(const Matrix<MotionVector>& field, const Matrix<uint16_t>& coherence,
                              Point<int> firstBlock)
{
    return PickTemporal(NARROW, field, coherence, firstBlock);
}

TemporalPicks PickTemporal5x5(const Matrix<MotionVector>& field, const Matrix<uint16_t>& coherence,
                              Point<int> firstBlock)
{
    return PickTemporal(WIDE, field, coherence, firstBlock);
}
