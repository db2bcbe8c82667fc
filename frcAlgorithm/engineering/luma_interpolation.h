// The luma of the interpolated frames, made on the GPU. With W x H the frame and c the cell's side, the inputs have
// a border of c pixels, the output one of c / 2, and the maps one of a cell.
#pragma once

#include "frcAlgorithm/dag/parameter_node.h"
#include "frcAlgorithm/nuv/source/buffer.h"

struct LumaParams {
    bool IsValid() const { return AllSet(out, prev, next, vecPrev, vecNext, weights, fallback, copy); }

    const CLAddr* out;
    const CLAddr* prev;
    const CLAddr* next;
    const CLAddr* vecPrev;
    const CLAddr* vecNext;
    int16_t alpha;           // the next frame's share in an indoor pair's candidates
    const CLAddr* weights;   // its share, cell by cell, in any other pair's
    const CLAddr* fallback;  // the crossfade's share in the result
    int16_t crossfade;       // the next frame's share in the crossfade
    int cell;
    int width;
    int height;
    int cellsX;
    int cellsY;
    bool indoor;
    const uint8_t* copy;  // the run's fallback flag
};

// Each enqueues the kernels of its frame and does not wait: FRC_OK, or FRC_ERR_GPU_COMMIT at the first that fails.
// The crossfade is made only if some block of the frame is moved toward it.
int CLumaInterpolationGPUCallerNewFrame1(const LumaParams& params);
int CLumaInterpolationGPUCallerNewFrame2(const LumaParams& params);
int CLumaInterpolationGPUCallerNewFrame3(const LumaParams& params);

// Launches the kernels of one frame, counted from 0. Under the fallback flag it copies an input instead: the
// earlier one for the first frame, the later one for the others.
class CCellInterpolationGpuNewFrame : public CParameterNode<LumaParams> {
public:
    int Process() override;

protected:
    CCellInterpolationGpuNewFrame(const char* name, int frame) : CParameterNode(name), mFrame(frame) {}

private:
    int mFrame;
};

struct CCellInterpolationGpuNewFrame1 : CCellInterpolationGpuNewFrame {
    CCellInterpolationGpuNewFrame1() : CCellInterpolationGpuNewFrame("CCellInterpolationGpuNewFrame1", 0) {}
};

struct CCellInterpolationGpuNewFrame2 : CCellInterpolationGpuNewFrame {
    CCellInterpolationGpuNewFrame2() : CCellInterpolationGpuNewFrame("CCellInterpolationGpuNewFrame2", 1) {}
};

struct CCellInterpolationGpuNewFrame3 : CCellInterpolationGpuNewFrame {
    CCellInterpolationGpuNewFrame3() : CCellInterpolationGpuNewFrame("CCellInterpolationGpuNewFrame3", 2) {}
};

// For the two nodes below, which are part of the graph's object but not wired into it.

struct AllFramesLumaParams : LumaParams {
    bool IsValid() const { return true; }  // here `out` is null, or the first of three
};

// Makes the fallback copies of all three frames. It launches nothing.
class CCellInterpolatTionGpu : public CParameterNode<AllFramesLumaParams> {
public:
    CCellInterpolatTionGpu() : CParameterNode("CCellInterpolatTionGpu") {}
    int Process() override;
    bool IsHighPriority() override { return true; }
};

struct EndOutputParams {
    bool IsValid() const { return AllSet(planes[0], planes[1], planes[2], planes[3], planes[4], planes[5]); }

    const void* planes[6];
};

// Does no work.
struct CEndOutput : CParameterNode<EndOutputParams> {
    CEndOutput() : CParameterNode("CEndOutput") {}
};
