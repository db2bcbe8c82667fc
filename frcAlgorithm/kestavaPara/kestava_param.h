#pragma once

#include <cstdint>

#include "frcAlgorithm/common/point.h"
#include "frcAlgorithm/dag/dag.h"
#include "frcAlgorithm/dag/parameter_node.h"
#include "frcAlgorithm/engineering/cell_grid.h"
#include "vorlane.h"

struct KestavaParam;

struct FrameDeliveryParams {
    bool IsValid() const { return AllSet(context, param); }

    const KestavaParam* context;
    const AlgoProcessParam* param;
    int frame;
};

// Copies one new frame to the host's buffer.
class CDeliverFrame : public CParameterNode<FrameDeliveryParams> {
public:
    CDeliverFrame() : CParameterNode("CDeliverFrame") {}
    int Process() override;
};

// The three copies side by side on the workers, once the engine has finished with them.
class CDeliveryDag : public CDagImpl {
public:
    int CreateDag() override;

    CDeliverFrame frames[INTERPOLATED_FRAMES];
};

// The stream context behind the host's handle. Its buffers come straight from the host's table.
struct KestavaParam {
    // Needs the sizes set. FRC_ERR_GENERAL on failure; what was obtained is then left for ReleaseInnerBuffer.
    // Also wires the copies to the host.
    int CreateInnerBuffer(const qka_algo_mem_allocator_v2_t* allocator);
    void ReleaseInnerBuffer(const qka_algo_mem_allocator_v2_t* allocator);

    // The layout in `param` must have been checked, and the engine's workers must be idle. FRC_OK, or FRC_ERR_MEMORY
    // with nothing written when an output overlaps the library's own frames.
    int CopyInnerBufferToOut(const AlgoProcessParam* param);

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
    CDeliveryDag delivery;
};
