// Edges in planes that hold one 8-bit level in each 32-bit word, rows back to back.
#pragma once

#include <cstdint>

// |gx| + |gy| of each sample, with zeros around the plane. After a failure `out` is unchanged.
int SobelOperator(const uint32_t* in, int w, int h, uint32_t* out);

// By how many samples the edges of two planes differ in number, a margin of 3 left out; or a negative result code.
// Both sides must exceed 6.
int ComputeEdge(const uint32_t* a, const uint32_t* b, int w, int h);
