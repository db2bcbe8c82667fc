// What the tests of the pipeline's stages share.
#pragma once

#include <gmock/gmock.h>

#include "frcAlgorithm/dag/algo_base.h"
#include "frcAlgorithm/engineering/cell_grid.h"
#include "tests/support/clip.h"
#include "tests/support/grid.h"

using Size = Point<int>;
using Plane = Grid<uint8_t>;
using Map = Grid<uint16_t>;
using Field = Grid<MotionVector>;
using testing::Each;
using testing::ElementsAre;

// Runs a new node once, and expects it to finish.
template <class Node, class Params>
void RunNode(const Params& params)
{
    Node node;
    ASSERT_EQ(node.SetParameter(params), FRC_OK);
    EXPECT_EQ(node.Process(), FRC_OK);
    EXPECT_EQ(node.GetStatus(), ALGO_STATUS_FINISH);
}

// Values from 0 to `most`.
template <class T = uint8_t>
Grid<T> Noise(Size size, int seed, int most = 255)
{
    return Grid<T>::Of(size, [=](int x, int y) { return Scramble(x, y, seed) % (most + 1); });
}

// The part of the endless picture that starts at `corner`.
inline Plane Picture(Size size, Size corner = {})
{
    return Plane::Of(size, [=](int x, int y) { return Scramble(corner.x + x, corner.y + y); });
}

template <class T>
Grid<T> Crop(Grid<T> grid, Size corner, Size size)
{
    return Grid<T>::Of(size, [&](int x, int y) { return grid.At(corner.x + x, corner.y + y); });
}
