#pragma once

#include <string>

#include "tests/support/clip.h"

struct Scene {
    std::string name;
    Clip clip;
};

// The noise keeps the vector fields from being uniform. The indoor pans are slow, so that they are interpolated and
// not repeated.
inline const Scene SCENES[] = {
    {"outdoor720", {{1280, 720}, {9, -5}, 20, 6}},
    {"indoor720", {{1280, 720}, {3, -1}, 6, 6, 1}},
    {"outdoor1080", {{1920, 1080}, {9, -5}, 20, 6}},
    {"indoor1080", {{1920, 1080}, {3, -1}, 6, 6, 1}},
};
