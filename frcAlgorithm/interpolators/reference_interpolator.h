#pragma once

#include <cmath>
#include <cstdint>

#include "frcAlgorithm/common/tools/option.h"

// The interpolator's settings as the selector nodes get them. They read only those of the side filter.
struct InterpolatorSettings {
    uint8_t first;
    uint8_t sideFilterSwitch;
    uint16_t zero;
    int32_t sideFilterLevel;  // each step halves the selector's effect
    uint16_t fifth;
    int16_t sixth;  // in sixteenths
};

// The option records behind InterpolatorSettings. Nothing changes them after construction.
struct CReferenceInterpolator {
    InterpolatorSettings GetFixedParams() const
    {
        return {firstSwitch.value != 0,
                sideFilterSwitch.value != 0,
                0,
                sideFilterLevel.value,
                fifthSwitch.value != 0,
                static_cast<int16_t>(std::fma(sixthSetting.value, 16.0f, 0.5f))};
    }

    BoolSwitchOn spareSwitch;
    BoolSwitchOn sideFilterSwitch;
    NumericVar<int32_t> sideFilterLevel{0, 8, 4};
    NumericVar<float> sixthSetting{0.0f, 1000.0f, 4.0f};
    BoolSwitchOn fifthSwitch;
    BoolSwitchOff firstSwitch;
};
