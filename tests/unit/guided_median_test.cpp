/*
 * Checks a node that smooths motion vectors with a median in which a neighbour weighs more the
 * closer its colour is to that of the middle cell. PlainMedian gets the same result the slow way,
 * by listing each vector as often as it weighs and sorting the list. The first test follows a tie
 * by hand, the second compares node and model for both window sizes.
 */
#include "frcAlgorithm/engineering/guided_median.h"

#include "tests/support/stage.h"

namespace {

// The result is smaller than the input by the radius on each side, so at radius 1 its cell (3, 0)
// belongs to field cell (4, 1). The node takes radius - 1 as its choice of window.
Field Filter(const std::vector<Plane>& means, const Field& field, int radius)
{
    Field out(Bordered(field.extent, -radius));
    RunNode<CComputeBestVectorMulti>(GuidedMedianParams{means[0].data(), means[1].data(), means[2].data(), field.data(),
                                                        out.data(), out.extent.x, out.extent.y, 0, out.extent.y,
                                                        radius - 1});
    return out;
}

// Of the window of side x side cells that starts at `corner`.
MotionVector PlainMedian(const std::vector<Plane>& means, const Field& field, Size corner, int side)
{
    const int count = side * side;
    std::vector<int> differences(count);
    int spread = 0;
    for (const Plane& map : means) {
        const Plane window = Crop(map, corner, point(side));
        int sum = count / 2;
        for (const int value : window) sum += value;
        for (int n = 0; n < count; ++n) {
            spread += abs(window[n] - sum / count);
            differences[n] += abs(window[n] - window[count / 2]);
        }
    }
    // The floor of 8 also keeps the division below valid in a flat window, where the spread is 0.
    const int limit = std::max(((spread + count / 2) / count + 2) / 4, 8);
    const Field vectors = Crop(field, corner, point(side));
    const auto median = [&](short MotionVector::*axis) {
        std::vector<short> votes;
        for (int n = 0; n < count; ++n) {
            // The weight is 256 less the rounded 256 x difference / limit, but at least 0. At
            // limit 8 a difference of 6 gives 256 - 192 = 64.
            votes.insert(votes.end(), std::max(256 - (512 * differences[n] + limit) / (2 * limit), 0),
                         vectors[n].*axis);
        }
        std::sort(votes.begin(), votes.end());
        // The middle cell differs by 0 from itself and casts 256 votes, so the list is never
        // empty.
        return votes[votes.size() / 2];
    };
    return {median(&MotionVector::x), median(&MotionVector::y)};
}

}  // namespace

TEST(GuidedMedian, ACellKeepsItsVectorOnlyIfItsColourStandsOut)
{
    Field field({10, 3});
    field.At(4, 1) = {50, -50};
    // Eight neighbours that differ by 7 weigh 32 each, as much as the cell itself; a tie goes to the higher value.
    for (const auto& [difference, expected] : {std::pair{6, nullVector}, {7, {50, 0}}, {8, {50, -50}}}) {
        std::vector<Plane> means(3, Plane(field.extent, 100));
        means[2].At(4, 1) += difference;
        EXPECT_EQ(Filter(means, field, 1).At(3, 0), expected) << difference;
    }
}

TEST(GuidedMedian, BothWindowsGiveThePlainWeightedMedianOfEachAxis)
{
    const Size cells{11, 5};
    for (const int radius : {1, 2}) {
        const Size size = Bordered(cells, radius);
        const Field field = Field::Of(size, [](int x, int y) {
            return MotionVector::Of(int(Scramble(x, y, 8) % 4097) - 2048, int(Scramble(x, y, 9) % 7) - 3);
        });
        // Raising every third cell widens the spread: with 3 of 9 cells up by 100 and no noise the
        // limit is 33 instead of 8.
        for (const auto& [noise, edge] : {std::pair{0, 0}, {5, 0}, {20, 100}, {55, 200}}) {
            std::vector<Plane> means;
            for (const int seed : {1, 2, 3}) {
                means.push_back(Noise(size, seed, noise));
                for (int i = 0; i < Area(size); i += 3) means.back()[i] += edge;
            }
            const auto plain = [&](int x, int y) { return PlainMedian(means, field, {x, y}, 2 * radius + 1); };
            EXPECT_EQ(Filter(means, field, radius), Field::Of(cells, plain)) << radius << ' ' << noise;
        }
    }
}
