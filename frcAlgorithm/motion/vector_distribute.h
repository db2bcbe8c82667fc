#pragma once

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "frcAlgorithm/motion/motion_vector.h"

// A histogram of one vector component has this many bins, and 0 falls in the middle one.
constexpr int VECTOR_BINS = 256;
constexpr int ZERO_BIN = VECTOR_BINS / 2;

// The lowest bin with the largest count once each has been smoothed with its six neighbours, or `ifEmpty`.
int FindSmoothedPeak(const int32_t* histogram, int ifEmpty);

// The dominant motion in each quarter of a pyramid level, in whole pixels of the level and pointing forward.
// Positions are in blocks. Both the quarters and their vectors are those of the last Analyse.
class VectorDistribution {
public:
    void Reset() { *this = {}; }

    // Without `keepSign` the vector is negated; without `mirror` it counts for the opposite quarter. Inline, as the
    // estimator adds each block's vector.
    void AddVector(int vx, int vy, bool keepSign, int x, int y, bool mirror)
    {
        const Point<int> region = RegionOf(x, y);
        if (region.x > 1 || region.y > 1) return;
        Count(vx, vy, keepSign, mirror ? region : point(1) - region);
    }

    MotionVector GetDominantVector(int x, int y) const { return DominantOf(RegionOf(x, y)); }

    // Along an axis, positions below the first end lie in region 0, the next ones below the second in region 1, and
    // the others in region 2, beyond the quarters.
    using Ends = std::array<int, 2>;

    // The regions along one row of the grid, for a search that asks about each of its blocks.
    struct Row {
        int Region(int x) const { return RegionAlong(x, ends); }

        Ends ends;
        int region;                // of the row
        MotionVector dominant[3];  // by region, as GetDominantVector gives them
    };

    Row RowOf(int y) const
    {
        const int region = RegionOf(0, y).y;
        return {
            EndsOf(regionSize.x), region, {DominantOf({0, region}), DominantOf({1, region}), DominantOf({2, region})}};
    }

    // AddVector(vx, vy, keepSign, x, y, true) for a block in region `region` of `row`.
    void AddVector(int vx, int vy, bool keepSign, const Row& row, int region)
    {
        if (region <= 1 && row.region <= 1) Count(vx, vy, keepSign, {region, row.region});
    }

    // Turns what was added on a grid of this size into the dominant vectors, and forgets it.
    void Analyse(int width, int height);

private:
    void Count(int vx, int vy, bool keepSign, Point<int> quarter)
    {
        if (std::abs(vx) > ZERO_BIN || std::abs(vy) > ZERO_BIN) return;
        const auto bin = [keepSign](int v) { return std::min(ZERO_BIN + (keepSign ? v : -v), VECTOR_BINS - 1); };
        ++xHistograms[quarter.x][quarter.y][bin(vx)];
        ++yHistograms[quarter.x][quarter.y][bin(vy)];
    }

    // Of regions `size` long; with no size all lies in region 0.
    static Ends EndsOf(int size) { return size > 0 ? Ends{size, 2 * size} : Ends{INT_MAX, INT_MAX}; }
    static int RegionAlong(int at, const Ends& ends) { return (at >= ends[0]) + (at >= ends[1]); }

    // 0, 1, or 2 for all that lies beyond.
    Point<int> RegionOf(int x, int y) const
    {
        return {RegionAlong(x, EndsOf(regionSize.x)), RegionAlong(y, EndsOf(regionSize.y))};
    }

    MotionVector DominantOf(Point<int> region) const { return dominant[region.x == 1][region.y == 1]; }

    // By region column, then region row.
    int32_t xHistograms[2][2][VECTOR_BINS] = {};
    int32_t yHistograms[2][2][VECTOR_BINS] = {};
    MotionVector dominant[2][2] = {};
    Point<int> regionSize{120, 68};  // at first one region holds the largest grid
};
