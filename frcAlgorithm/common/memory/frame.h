#pragma once

#include <cstdint>

#include "frcAlgorithm/common/memory/matrix.h"
#include "frcAlgorithm/common/memory/pyramid.h"

// Views of the three planes of a 4:2:0 image.
struct Image420 {
    Matrix<uint8_t> Y;
    Matrix<uint8_t> U;
    Matrix<uint8_t> V;
};

// Owns three planes, the chroma planes at half size rounded up. Each operation succeeds for all or for none.
struct Image420Memory {
    bool Realloc(const Point<int>& maxSize, int alignBytes = ROW_ALIGNMENT);
    bool Resize(const Point<int>& size);
    void Dealloc();
    Image420 View() const { return {Y.View(), U.View(), V.View()}; }

    MatrixMemory<uint8_t> Y;
    MatrixMemory<uint8_t> U;
    MatrixMemory<uint8_t> V;
};

// An element of a frame history.
struct Frame {
    PyramidMemory<uint8_t> pyramid;
    Image420Memory image420;
};
