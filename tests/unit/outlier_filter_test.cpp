/*
 * Runs the filter over small fields with one outlier or none, using a working grid prefilled with
 * a vector that would show if it leaked into the result.
 */
#include "frcAlgorithm/engineering/outlier_filter.h"

#include "tests/support/stage.h"

namespace {

constexpr Size CELLS{9, 6};

Field Filter(const Field& field, uint8_t indoor)
{
    Field out(CELLS), scratch(Bordered(CELLS, 2), {77, 77});
    RunNode<CComputeVectorTemp>(
        OutlierFilterParams{field.data(), out.data(), scratch.data(), indoor, CELLS.x, CELLS.y});
    return out;
}

}  // namespace

TEST(OutlierFilter, ALoneVectorOfAnIndoorPairIsKeptThenPulledThenReplaced)
{
    // The first three lie at distances of 64, 95 and 96.
    for (const auto& [offset, remaining] : {std::pair{67, 67}, {99, 75}, {100, 0}, {-2000, 0}}) {
        Field field(CELLS, {10, -20}), expected = field;
        field.At(4, 3).x += offset;
        expected.At(4, 3).x += remaining;
        EXPECT_EQ(Filter(field, 1), expected) << offset;
        EXPECT_EQ(Filter(field, 0), field) << offset;
    }
}

TEST(OutlierFilter, TheNullBorderOutvotesThreeCellsAtEachCorner)
{
    const MotionVector v{0, 100};
    // A window of five by five cells fits this: cell (1, 0) sees 12 vectors against 13 nulls and
    // loses, cell (2, 0) sees 15 and keeps its own.
    const auto expected = [&](int x, int y) { return std::min(x, 8 - x) + std::min(y, 5 - y) < 2 ? nullVector : v; };
    EXPECT_EQ(Filter(Field(CELLS, v), 1), Field::Of(CELLS, expected));
}
