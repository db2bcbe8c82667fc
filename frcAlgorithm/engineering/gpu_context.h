#pragma once

#include <memory>

#include "frcAlgorithm/engineering/cell_grid.h"
#include "frcAlgorithm/engineering/nd_kernel.h"

// A block of an interpolated frame straddles the corner of four cells, and each of them makes a candidate for it.
constexpr int CANDIDATES = 4;

// What makes the luma of one interpolated frame. Each frame has its own, so that the three can be launched at once.
struct FrameKernels {
    // Passed between the kernels: 16-bit samples that cover the frame and half a cell around it.
    CLAddr candMem[CANDIDATES];
    CLAddr oriMem;  // the crossfade

    std::unique_ptr<NDKernel> kernelIndoor;
    std::unique_ptr<NDKernel> kernelOutdoor;
    std::unique_ptr<NDKernel> kernelOri;
    std::unique_ptr<NDKernel> kernelFuzzyFinal;
};

// The engine's OpenCL objects. They do not change between start-up and teardown.
struct GpuContext {
    void ReleaseKernels()
    {
        computeNullSAD.reset();
        computeOutDoorNullSAD.reset();
        for (FrameKernels& f : frames) {
            for (auto* slot : {&f.kernelIndoor, &f.kernelOutdoor, &f.kernelOri, &f.kernelFuzzyFinal}) slot->reset();
        }
    }

    std::unique_ptr<NDKernel> computeNullSAD;
    std::unique_ptr<NDKernel> computeOutDoorNullSAD;
    FrameKernels frames[INTERPOLATED_FRAMES];
};

// Set by the engine for as long as any node may run.
inline GpuContext* pCtxVorlane = nullptr;
