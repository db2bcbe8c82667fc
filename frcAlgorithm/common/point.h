#pragma once

// A position, a size (x is the width) or a motion vector.
template <class T>
struct Point {
    T x;
    T y;

    friend constexpr bool operator==(Point a, Point b) { return a.x == b.x && a.y == b.y; }
    friend constexpr bool operator!=(Point a, Point b) { return !(a == b); }
    friend constexpr Point operator+(Point a, Point b) { return Of(a.x + b.x, a.y + b.y); }
    friend constexpr Point operator-(Point a, Point b) { return Of(a.x - b.x, a.y - b.y); }
    friend constexpr Point operator-(Point p) { return Of(-p.x, -p.y); }
    friend constexpr Point operator*(Point p, int factor) { return Of(p.x * factor, p.y * factor); }
    friend constexpr Point operator/(Point p, int divisor) { return Of(p.x / divisor, p.y / divisor); }

    // From wider values, keeping their low bits.
    template <class Wide>
    static constexpr Point Of(Wide x, Wide y)
    {
        return {static_cast<T>(x), static_cast<T>(y)};
    }
};

constexpr Point<int> point(int both)
{
    return {both, both};
}

constexpr int Area(Point<int> size)
{
    return size.x * size.y;
}

// The size with a border on every side.
constexpr Point<int> Bordered(Point<int> size, Point<int> border)
{
    return size + border * 2;
}

constexpr Point<int> Bordered(Point<int> size, int border)
{
    return Bordered(size, point(border));
}

constexpr bool FitsIn(Point<int> size, Point<int> limit)
{
    return size.x >= 0 && size.y >= 0 && size.x <= limit.x && size.y <= limit.y;
}
