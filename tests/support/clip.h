// Synthetic pictures in integer arithmetic, the same on every machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "frcAlgorithm/common/point.h"

using Bytes = std::vector<uint8_t>;

// A well-mixed function of its arguments.
uint32_t Scramble(uint32_t a, uint32_t b, uint32_t c = 0);

// An endless picture with detail at every scale that the estimator looks at.
uint8_t Texture(int x, int y);

// A background that pans, behind square tiles that each move their own way.
struct Clip {
    Point<int> size;
    Point<int> pan{};  // pixels a frame
    int tiles = 0;
    int noise = 0;    // the most by which a sample is off
    int flicker = 0;  // by how much the odd frames are darker; they then lose their lowest bit too

    // Frame n as tight NV12.
    Bytes Frame(int n) const;
};

// FNV-1a; pass a result back in to go on.
uint32_t Checksum(const void* data, size_t size, uint32_t sum = 2166136261u);
