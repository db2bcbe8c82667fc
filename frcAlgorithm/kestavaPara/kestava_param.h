#pragma once

#include <cstdint>

#include "frcAlgorithm/common/point.h"
#include "frcAlgorithm/dag/dag.h"
#include "frcAlgorithm/dag/parameter_node.h"
#include "frcAlgorithm/engineering/cell_grid.h"
#include "vorlane.h"

// A part of the calling thread's own work, which a worker does for it.
struct HostStepParams {
    using Step = int (*)(const void* job, int part);  // 0, or the failure

    bool IsValid() const { return AllSet(step, job); }

    Step step;
    const void* job;
    int part;
};

class CHostStep : public CParameterNode<HostStepParams> {
public:
    CHostStep() : CParameterNode("CHostStep") {}
    int Process() override;
};

// The calling thread's work before and after a run of the engine, in three parts side by side on the workers, which
// are idle then.
class CHostSteps : public CDagImpl {
public:
    static constexpr int PARTS = 3;

    int CreateDag() override;

    // Does step(job, part) for every part and waits for them: 0, or FRC_ERR_MEMORY if one fails.
    template <class Job, int (*STEP)(const Job&, int)>
    int Run(const Job& job)
    {
        return Run([](const void* of, int part) { return STEP(*static_cast<const Job*>(of), part); }, &job);
    }

private:
    int Run(HostStepParams::Step step, const void* job);

    CHostStep mParts[PARTS];
};

// The stream context behind the host's handle. Its buffers come straight from the host's table.
struct KestavaParam {
    // Needs the sizes set. FRC_ERR_GENERAL on failure; what was obtained is then left for ReleaseInnerBuffer.
    // Also wires the steps.
    int CreateInnerBuffer(const qka_algo_mem_allocator_v2_t* allocator);
    void ReleaseInnerBuffer(const qka_algo_mem_allocator_v2_t* allocator);

    // The outputs in `param` must have been checked, and the engine's workers must be idle. FRC_OK, or FRC_ERR_MEMORY
    // if a copy fails.
    int CopyInnerBufferToOut(const AlgoProcessParam* param);
    // Whether a row of one output frame in `param`, as the copy writes them, would share a byte with a row of another.
    // The layout must have been checked.
    bool OutputsOverlap(const AlgoProcessParam& param) const;
    // Whether a row of the input frame, or of output frame k, shares a byte with a block that the library holds from
    // the allocator, where the library's own work would race with the host's. For an output the layout must have been
    // checked.
    bool InputMeetsHeldBlock(const AlgoProcessParam& param) const;
    bool OutputMeetsHeldBlock(const AlgoProcessParam& param, int k) const;

    Point<int> Size() const { return {width, height}; }
    int FrameBytes() const { return width * height * 3 / 2; }

    uint8_t* downScaleYFramePtr = nullptr;  // a padded input's luma, for the histograms
    Point<int> downScaleSize{1280, 720};
    uint32_t frameNumCount = 0;  // calls that reached the engine since the stream began
    int32_t printLog = 0;
    int32_t isDumpImg = 0;
    // The engine's output as tight NV12. It reaches the host only once the whole frame has succeeded.
    uint8_t* tmpInnerBuf[INTERPOLATED_FRAMES] = {};
    int32_t bufferSize = Area(downScaleSize);
    int32_t width = 0;
    int32_t height = 0;
    CHostSteps steps;
};
