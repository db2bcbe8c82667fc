#pragma once

#include "frcAlgorithm/engine/program_file.h"
#include "frcAlgorithm/nuv/source/opencl_runtime.h"
#include "tests/support/clip.h"

// The runtime takes a program only at its first use, so every test that reaches the GPU begins with this.
inline bool LoadGpuProgram()
{
    Bytes binary(GetFileSize(GPU_PROGRAM_PATH));
    return ReadFile(GPU_PROGRAM_PATH, binary.data(), static_cast<int>(binary.size())) &&
           OpenCL::GetInstance(true, binary.data(), binary.size())->status == CL_SUCCESS;
}
