// The interpolation of one plane in plain arithmetic, a sample at a time, on random inputs. Positions count from half
// a cell outside the plane.
#pragma once

#include "tests/support/stage.h"

struct BlendModel {
    static constexpr int BORDER = 8;

    // `side` is 8 for luma and 4 for chroma. Vector components lie within `reach`, and some are at its ends.
    BlendModel(Size gridSize, int cellSide, int reach)
        : cells(gridSize), side(cellSide), toPrev(Vectors(1, reach)), toNext(Vectors(2, reach))
    {}

    static int Mix(int from, int to, int share, int whole)
    {
        return (from * (whole - share) + to * share + whole / 2) / whole;
    }

    // 0 to 3: of the cell above left, below left, above right and below right of the block.
    int Candidate(int d, int x, int y)
    {
        const Size cell{x / side + d / 2, y / side + d % 2};
        return Mix(Sample(prev, toPrev.At(cell.x, cell.y), x, y), Sample(next, toNext.At(cell.x, cell.y), x, y),
                   indoor ? alpha : selection.At(cell.x, cell.y), 256);
    }

    int Crossfade(int x, int y)
    {
        const int shift = BORDER - side / 2;
        return Mix(prev.At(x + shift, y + shift), next.At(x + shift, y + shift), phaseWeight, 256);
    }

    int Output(int x, int y)
    {
        const auto byPosition = [&](auto of) {
            const int across = 2 * (x % side) + 1;
            return Mix(Mix(of(0), of(2), across, 2 * side), Mix(of(1), of(3), across, 2 * side), 2 * (y % side) + 1,
                       2 * side);
        };
        return Mix(byPosition([&](int d) { return Candidate(d, x, y); }), Crossfade(x, y),
                   byPosition([&](int d) { return fallback.At(x / side + d / 2, y / side + d % 2); }), 256);
    }

    const Size cells;
    const int side;
    const Size size = cells * side;
    Plane prev = Noise(Bordered(size, BORDER), 1);
    Plane next = Noise(Bordered(size, BORDER), 2);
    Field toPrev;
    Field toNext;
    Map selection = Weights(3, 64);
    Map fallback = Weights(4, 400);
    bool indoor = false;
    int16_t alpha = 192;
    int phaseWeight = 230;

private:
    // Columns 2 to 4 repeat one vector, as most of a real field does.
    Field Vectors(int seed, int reach) const
    {
        return Field::Of(Bordered(cells, 1), [=](int x, int y) {
            const uint32_t place = x >= 2 && x <= 4 ? 0 : 1 + x + 100 * y;
            const auto draw = [=](int axis) {
                return std::clamp(int(Scramble(place, axis, seed) % (3 * reach + 1)) - 3 * reach / 2, -reach, reach);
            };
            return MotionVector::Of(draw(0), draw(1));
        });
    }

    // The more `zeros`, the more entries are 0; some are 256.
    Map Weights(int seed, int zeros) const
    {
        return Map::Of(Bordered(cells, 1), [=](int x, int y) {
            return std::clamp(int(Scramble(x, y, seed) % (zeros + 320)) - zeros, 0, 256);
        });
    }

    // A luma window stops at the edge of the bordered plane; a chroma window is mirrored back first.
    int WindowStart(int whole, int extent) const
    {
        if (side == 8) return std::clamp(whole + BORDER, 0, extent + 7);
        const int start = whole + 4;
        const int span = extent + 4;
        return 4 + std::clamp(start < 0 ? -start - 1 : start >= span ? 2 * span - start - 1 : start, 0, span - 1);
    }

    int Sample(Plane& plane, MotionVector v, int x, int y) const
    {
        const int bits = side == 8 ? 4 : 5;
        const int one = 1 << bits;
        const int left = WindowStart(x - x % side - side / 2 + (v.x >> bits), size.x) + x % side;
        const int top = WindowStart(y - y % side - side / 2 + (v.y >> bits), size.y) + y % side;
        const auto across = [&](int row) {
            return Mix(plane.At(left, row), plane.At(left + 1, row), v.x & (one - 1), one);
        };
        return Mix(across(top), across(top + 1), v.y & (one - 1), one);
    }
};
