/*
 * Mirrors a small motion field into a three-cell border, runs the error node over all rows, and
 * checks the error at one chosen cell.
 */
#include "frcAlgorithm/engineering/vector_error.h"

#include "tests/support/stage.h"

TEST(VectorError, IsTheDistanceToTheNearestVectorWithinThreeCells)
{
    // Errors approximate the vector distance: 16 gives 15, and a difference of (128, -256), about
    // 286 long, gives 297. A match 3 cells away on both axes counts, one 4 away does not.
    const struct {
        Size cell, otherCell;
        MotionVector vector, other;
        int error;
    } cases[] = {
        {{4, 4}, {0, 0}, {16, 0}, {0, 0}, 15},
        {{4, 4}, {7, 1}, {16, 0}, {16, 0}, 0},
        {{4, 4}, {8, 4}, {16, 0}, {16, 0}, 15},
        {{4, 4}, {1, 7}, {500, 500}, {372, 756}, 297},
        {{4, 4}, {0, 0}, {-2048, 1536}, {0, 0}, 2580},
        {{1, 4}, {0, 0}, {16, 0}, {0, 0}, 0},  // it meets its own mirror image
        {{4, 7}, {0, 0}, {16, 0}, {0, 0}, 0},
        {{2, 6}, {0, 0}, {16, 0}, {0, 0}, 15},
    };
    const Size cells{9, 9};
    for (const auto& c : cases) {
        Field field(cells), mirrored(Bordered(cells, 3));
        field.At(c.cell.x, c.cell.y) = c.vector;
        field.At(c.otherCell.x, c.otherCell.y) = c.other;
        Map errors(cells, 999);
        RunNode<CEdgeMirrorVEector>(EdgeMirrorVectorParams{field.data(), mirrored.data(), cells.x, cells.y, 3});
        RunNode<CComputeVectorErrorMulti>(VectorErrorParams{mirrored.data(), &cells, errors.data(), 0, cells.y});
        EXPECT_EQ(errors.At(c.cell.x, c.cell.y), c.error) << c.cell << c.otherCell;
        // The map starts at 999, so zero in the last cell shows it was written.
        EXPECT_EQ(errors.back(), 0);
    }
}
