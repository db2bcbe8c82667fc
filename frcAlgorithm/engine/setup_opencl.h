#pragma once

#include "frcAlgorithm/engine/engine.h"

// Creates every kernel and the planes between them, for the engine's frame size. After a failure *out is null and
// only the planes' memory is left, with the engine.
int SetupOpenCL(Engine& engine, GpuContext** out);

// CL_INVALID_CONTEXT for a null context.
int CleanupOpenCL(GpuContext* phandleOpenCL);
