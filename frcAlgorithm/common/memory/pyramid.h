#pragma once

#include "frcAlgorithm/common/memory/array_memory.h"
#include "frcAlgorithm/common/memory/matrix.h"

enum { FRC_ROUND_UP, FRC_ROUND_DOWN, FRC_ROUND_NEAREST };
constexpr int FRC_SIZE_ROUNDING = FRC_ROUND_UP;

// `size` divided by `factor`, which is at least 1. An unknown mode leaves the size as it is.
constexpr Point<int> ScaleSize(const Point<int>& size, const Point<int>& factor, int mode)
{
    switch (mode) {
    case FRC_ROUND_UP: return {(size.x + factor.x - 1) / factor.x, (size.y + factor.y - 1) / factor.y};
    case FRC_ROUND_DOWN: return {size.x / factor.x, size.y / factor.y};
    case FRC_ROUND_NEAREST: return {(size.x + factor.x / 2) / factor.x, (size.y + factor.y / 2) / factor.y};
    default: return size;
    }
}

constexpr Point<int> LevelSize(const Point<int>& size, int level, int mode = FRC_SIZE_ROUNDING)
{
    return ScaleSize(size, point(1 << level), mode);
}

// One image at several resolutions: level i is reduced by 2^i on each axis.
template <class T>
class Pyramid {
public:
    virtual int Levels() const = 0;
    // An empty view for a level that is not active.
    virtual Matrix<T> operator[](int level) const = 0;

protected:
    ~Pyramid() = default;
};

template <class T>
class PyramidMemory final : public Pyramid<T> {
public:
    // All levels or none.
    bool Realloc(int maxLevels, const Point<int>& maxSize, int roundingMode, int alignBytes = ROW_ALIGNMENT)
    {
        Dealloc();
        if (maxLevels > MOST_LEVELS || !levels.Realloc(maxLevels)) return false;
        bool allocated = true;
        for (int i = 0; i < maxLevels; ++i) {
            allocated &= levels[i].Realloc(LevelSize(maxSize, i, roundingMode), alignBytes);
        }
        if (allocated) {
            rounding = roundingMode;
        } else {
            Dealloc();
        }
        return allocated;
    }

    void Dealloc()
    {
        levels.Dealloc();
        rounding = FRC_ROUND_DOWN;
    }

    // Views the first `count` levels for a base image of `size`, without allocating.
    bool Resize(int count, const Point<int>& size)
    {
        if (!FitsIn(size, MaxSize()) || !levels.Resize(count)) return false;
        bool fits = true;
        for (int i = 0; i < count; ++i) fits &= levels[i].Resize(LevelSize(size, i, rounding));
        if (!fits) ClearLevels();
        return fits;
    }

    void ClearLevels() { levels.Resize(0); }
    int MaxLevels() const { return levels.Capacity(); }
    Point<int> MaxSize() const { return Levels() > 0 ? levels[0].MaxSize() : Point<int>{}; }
    int Levels() const override { return levels.size(); }

    Matrix<T> operator[](int level) const override
    {
        return level >= 0 && level < Levels() ? levels[level].View() : Matrix<T>{};
    }

private:
    static constexpr int MOST_LEVELS = 31;

    int rounding = FRC_ROUND_DOWN;
    ArrayMemory<MatrixMemory<T>> levels;
};
