#pragma once

#include <algorithm>

#include "frcAlgorithm/common/point.h"

// Raises `x` to `low`, then lowers it to `high`; a point axis by axis.
template <class T>
constexpr T Limit(T x, T low, T high)
{
    return std::min(std::max(x, low), high);
}

template <class T>
constexpr Point<T> Limit(Point<T> p, Point<T> low, Point<T> high)
{
    return {Limit(p.x, low.x, high.x), Limit(p.y, low.y, high.y)};
}

template <class T>
constexpr T AtLeast(T x, T low)
{
    return std::max(x, low);
}

template <class T>
constexpr Point<T> AtLeast(Point<T> p, Point<T> low)
{
    return {std::max(p.x, low.x), std::max(p.y, low.y)};
}

// A tunable setting, whose value always lies within its range. It has no lock.
template <class T>
struct NumericVar {
    NumericVar(const T& lowest, const T& highest, const T& initial)
        : value(Limit(initial, lowest, AtLeast(highest, lowest))),
          min(lowest),
          max(AtLeast(highest, lowest)),
          defaultValue(value)
    {}

    void Set(const T& wanted)
    {
        const T limited = Limit(wanted, min, max);
        changed |= limited != value;
        value = limited;
    }

    bool changed = false;
    T value;
    T min;
    T max;
    T defaultValue;
};

struct BoolSwitchOn : NumericVar<int> {
    BoolSwitchOn() : NumericVar(0, 1, 1) {}
};

struct BoolSwitchOff : NumericVar<int> {
    BoolSwitchOff() : NumericVar(0, 1, 0) {}
};
