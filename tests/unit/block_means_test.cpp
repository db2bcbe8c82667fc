/*
 * Runs CComputeAverage on three synthetic planes and compares the cell means it writes, border
 * included.
 */
#include "frcAlgorithm/engineering/block_means.h"

#include "tests/support/stage.h"

TEST(BlockMeans, EachPlaneGivesItsRoundedMeansWithAMirroredBorder)
{
    const Size cells{9, 3};
    // Half of a cell's samples are one below its rounded mean.
    const auto plane = [&](int side, int first) {
        return Plane::Of(cells * side, [=](int x, int y) { return first + x / side + 10 * (y / side) - y % 2; });
    };
    // The largest sample is 227 + 8 + 20 = 255 and the smallest 1 - 1 = 0, so the planes reach
    // both ends of the 8-bit range.
    const Plane y = plane(8, 227), u = plane(4, 100), v = plane(4, 1);
    // Index 2 stands for cell 0, and the mirror repeats the edge cell. With padFlag 1 a row has 9
    // + 4 = 13 entries and uses the whole table; with 0 it has 11 and starts at index 1.
    const int columns[] = {1, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 8, 7};
    const int rows[] = {1, 0, 0, 1, 2, 2, 1};
    for (const int padFlag : {0, 1}) {
        const Size size = Bordered(cells, 1 + padFlag);
        std::vector<Plane> means(3, Plane(size));
        RunNode<CComputeAverage>(AverageParams{y.data(), u.data(), v.data(), means[0].data(), means[1].data(),
                                               means[2].data(), 72, 24, cells.x, cells.y, padFlag});
        const auto from = [&](int first) {
            return Plane::Of(
                size, [&](int i, int j) { return first + columns[i + 1 - padFlag] + 10 * rows[j + 1 - padFlag]; });
        };
        EXPECT_THAT(means, ElementsAre(from(227), from(100), from(1))) << padFlag;
    }
}
