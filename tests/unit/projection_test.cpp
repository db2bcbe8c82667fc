/*
 * Projects a forward and a backward field onto the cells of a frame in between and checks which
 * vector each cell ends up with. The fixture holds both pictures as luma and two chroma planes
 * with wide borders; Film() gives the luma a moving picture, and Project() runs the node on
 * whatever the planes then hold. Tests that skip Film() work on flat planes, where all matches are
 * equally good and the order or the null vector decides.
 */
#include "frcAlgorithm/engineering/projection.h"

#include "frcAlgorithm/engineering/plane_borders.h"
#include "tests/support/stage.h"

namespace {

constexpr Size CELLS{8, 4};
constexpr Size FRAME = CELLS * 8;

struct Projection : testing::Test {
    // Until it is filmed, the next frame is the previous one, flat, with every sample one higher.
    Projection()
    {
        for (const Size size : {FRAME, FRAME / 2, FRAME / 2}) {
            prev.emplace_back(Bordered(size, WIDE_BORDER), 10);
            next.emplace_back(Bordered(size, WIDE_BORDER), 11);
        }
    }

    void Film(Size shift)
    {
        prev[0] = Picture(prev[0].extent);
        next[0] = Picture(next[0].extent, -shift);
    }

    // The forward and the backward field of the interpolated frame.
    std::vector<Field> Project(const Field& fwd, const Field& bck, int alpha, uint16_t nullSad = 65280)
    {
        const uint8_t* const prevPlanes[] = {prev[0].data(), prev[1].data(), prev[2].data()};
        const uint8_t* const nextPlanes[] = {next[0].data(), next[1].data(), next[2].data()};
        std::vector<Field> out(2, Field(CELLS));
        Map nullSads(CELLS, nullSad), scratch({Area(CELLS), 4});
        RunNode<CBilateralMotionProjectionNew>(ProjectionParams{prevPlanes, nextPlanes, fwd.data(), bck.data(),
                                                                out[0].data(), out[1].data(), nullSads.data(), point(8),
                                                                &CELLS, &FRAME, alpha, scratch.data()});
        return out;
    }

    std::vector<Plane> prev, next;
};

// Null but for side x side cells.
Field Square(Size corner, int side, MotionVector v)
{
    return Field::Of(CELLS, [=](int x, int y) {
        return FitsIn(Size{x, y} - corner, point(side - 1)) ? v : nullVector;
    });
}

}  // namespace

TEST_F(Projection, ATrueVectorTakesTheFourCellsWhereItLands)
{
    // A corner outside the grid, for which Square() yields a field of nulls.
    const Size nowhere = CELLS;
    const struct {
        Size source, pixels;
        int phase;
        Size target;
    } cases[] = {
        {{2, 1}, {16, 0}, 128, {3, 1}},   {{2, 1}, {32, -12}, 192, {5, 0}}, {{0, 1}, {-16, 0}, 64, {0, 1}},
        {{0, 1}, {-16, 0}, 128, nowhere}, {{6, 1}, {16, 0}, 128, nowhere},  {{2, 2}, {0, 16}, 128, nowhere},
    };
    for (const auto& c : cases) {
        const auto v = MotionVector::Of(c.pixels.x, c.pixels.y) * 16;
        Film(c.pixels);
        EXPECT_EQ(Project(Square(c.source, 1, v), Field(CELLS), c.phase)[0], Square(c.target, 2, v)) << c.source << v;
        Film(-c.pixels);
        // The backward side mirrors the forward one, with the motion reversed and the phase
        // counted from the other end.
        EXPECT_EQ(Project(Field(CELLS), Square(c.source, 1, v), 256 - c.phase)[1], Square(c.target, 2, v))
            << c.source << v;
    }
}

TEST_F(Projection, OfEqualMatchesTheFirstKeepsTheCell)
{
    // The null vectors of the neighbouring cells land on the same square and match just as well,
    // but come later.
    EXPECT_EQ(Project(Square({0, 0}, 1, {1, 1}), Field(CELLS), 128)[0], Square({0, 0}, 2, {1, 1}));
}

TEST_F(Projection, AnUnreachedCellTakesTheOtherSidesVectorHoweverLong)
{
    const Field leaving(CELLS, {4000, -3000}), staying(CELLS, {1, 2});
    EXPECT_THAT(Project(leaving, staying, 64), ElementsAre(Each(-staying[0]), staying));
    EXPECT_THAT(Project(staying, leaving, 64), ElementsAre(staying, Each(-staying[0])));
    // With neither side reaching a cell, its own forward vector stays in place and the backward
    // field gets the negative.
    EXPECT_THAT(Project(leaving, leaving, 64), ElementsAre(leaving, Each(-leaving[0])));
}

TEST_F(Projection, TheNullVectorMustBeatTheLumaSadPlusTwiceTheChromaSads)
{
    const Field field(CELLS, {1, 2});
    // Samples differ by one, so a match costs 128 in total. A null cost of 128 is a tie, which the
    // vector wins; 127 beats it.
    EXPECT_THAT(Project(field, field, 128, 64 + 2 * 32), Each(field));
    EXPECT_THAT(Project(field, field, 128, 64 + 2 * 32 - 1), Each(Each(nullVector)));
}
