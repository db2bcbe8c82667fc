#pragma once

#include <ostream>
#include <vector>

#include "frcAlgorithm/common/memory/matrix.h"

template <class T>
std::ostream& operator<<(std::ostream& out, const Point<T>& p)
{
    return out << '(' << +p.x << ", " << +p.y << ')';
}

// A plane, map or field of exactly its size, so that a sanitizer sees any access outside it.
template <class T>
struct Grid : std::vector<T> {
    explicit Grid(Point<int> gridSize, T value = {}) : std::vector<T>(Area(gridSize), value), extent(gridSize) {}

    // Filled with valueAt(x, y).
    template <class Function>
    static Grid Of(Point<int> gridSize, Function valueAt)
    {
        Grid grid(gridSize);
        for (int i = 0; i < Area(gridSize); ++i) grid[i] = valueAt(i % gridSize.x, i / gridSize.x);
        return grid;
    }

    T& At(int x, int y) { return this->at(y * extent.x + x); }
    Matrix<T> View() { return TightView(this->data(), extent); }
    std::vector<T> Row(int y) { return {&At(0, y), &At(0, y) + extent.x}; }

    Point<int> extent;
};
