// What is done to the host's frame before the engine sees it.
#pragma once

#include <cstdint>

#include "frcAlgorithm/common/memory/frame.h"

// A host's frame of `size` as the engine takes it when it must be padded: copied into `padded`, tight NV12 of
// `paddedHeight` lines that repeats each plane's last row, and its luma shrunk into `small` for the histograms.
struct PaddedInput {
    const uint8_t* luma;
    const uint8_t* chroma;
    Point<int> size;
    uint8_t* padded;
    int paddedHeight;
    Matrix<uint8_t> small;
};

// For `part` 0 pads the luma, for 1 the chroma, for 2 shrinks the luma; the three may go side by side. Returns the
// result of the bounded copies.
int PreparePaddedInput(const PaddedInput& input, int part);

// Takes the nearest sample. The source is at least 16 wide and at most twice as wide as the destination, which is 8
// to 1280 wide.
void ResizeNearest(const Matrix<const uint8_t>& src, const Matrix<uint8_t>& dst);

// NV12 as the engine takes it: U starts at the interleaved chroma and V half-way through it. Null stays null.
Image420 ViewNv12(uint8_t* luma, uint8_t* chroma, Point<int> size);
