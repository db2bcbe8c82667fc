/*
 * Does nothing at either end of its lifetime, and mActive stays false.
 */
#include "platform/gpu_threads.h"

platform::GpuThreadPlacement::GpuThreadPlacement() = default;
platform::GpuThreadPlacement::~GpuThreadPlacement() = default;
