// What is done to the host's frame before the engine sees it.
#pragma once

#include <cstdint>

#include "frcAlgorithm/common/memory/frame.h"

// Copies NV12 of `size` into `padded`, tight NV12 of `paddedHeight` lines, repeating each plane's last row.
// Returns the result of the bounded copies.
int PadFrame(const uint8_t* luma, const uint8_t* chroma, Point<int> size, uint8_t* padded, int paddedHeight);

// Takes the nearest sample. The source is at least 16 wide and at most twice as wide as the destination, which is 8
// to 1280 wide.
void ResizeNearest(const Matrix<const uint8_t>& src, const Matrix<uint8_t>& dst);

// NV12 as the engine takes it: U starts at the interleaved chroma and V half-way through it. Null stays null.
Image420 ViewNv12(uint8_t* luma, uint8_t* chroma, Point<int> size);
