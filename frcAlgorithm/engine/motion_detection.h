// What Engine::MotionDetection keeps from call to call. Frames 1 and 2 of a sequence choose the mode, frames 3 to 12
// learn how much the window changes at rest, and every later frame is judged against that.
#pragma once

#include <array>
#include <cstdint>

#include "frcAlgorithm/engine/work_buffers.h"

constexpr int LEARNING_FRAMES = 10;

// One value a frame, oldest first.
using MetricWindow = std::array<int32_t, LEARNING_FRAMES>;

struct MotionDetectorState {
    static constexpr int32_t detectWindowSize = DETECT_WINDOW_SIZE;

    uint8_t diffHysteresis = 0;  // the last frame was suspect, so this one can confirm it
    uint8_t edgeHysteresis = 0;  // outlives its sequence
    uint8_t indoorMode = 0;
    int32_t diffMad = 0;  // mean absolute deviations
    int32_t edgeMad = 0;
    MetricWindow learnDiff{};
    MetricWindow learnEdge{};
    MetricWindow diffWindow{};
    MetricWindow edgeWindow{};
    int32_t diffMean = 0;
    int32_t edgeMean = 0;
    int32_t maxResult = 0;

    int32_t sequenceLength = 0;  // equals the engine's frameCount unless something else has changed that
    bool frameMissed = false;    // the reference window is older than the last call
};

// The largest value, or the second largest if the largest is an outlier; at least 1. Sorts `values`.
int ComputeMaxResult(MetricWindow& values);
