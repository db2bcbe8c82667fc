#pragma once

#include <cstdint>

#include "frcAlgorithm/common/point.h"
#include "frcAlgorithm/engineering/cell_grid.h"
#include "vorlane.h"

// The stream context behind the host's handle. Its buffers come straight from the host's table.
struct KestavaParam {
    // Needs the sizes set. FRC_ERR_GENERAL on failure; what was obtained is then left for ReleaseInnerBuffer.
    int CreateInnerBuffer(const qka_algo_mem_allocator_v2_t* allocator);
    void ReleaseInnerBuffer(const qka_algo_mem_allocator_v2_t* allocator);

    // The layout in `param` must have been checked. FRC_OK, or FRC_ERR_MEMORY with nothing written when an output
    // overlaps the library's own frames.
    int CopyInnerBufferToOut(const AlgoProcessParam* param) const;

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
};
