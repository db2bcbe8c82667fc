#pragma once

#include "tests/system/camera_host.h"

// A clip and what a new engine must make of its first five frames, on every machine.
inline const Clip KNOWN_CLIP{SMALL, {-7, 3}, 12, 2};
constexpr uint32_t KNOWN_CHECKSUM = 1338745954;
