#include "frcAlgorithm/kestavaPara/kestava_param.h"

#include <array>

#include "frcAlgorithm/imglib/borders.h"

namespace {

struct InnerBuffer {
    uint8_t*& data;
    int size;
    const char* tag;
};

std::array<InnerBuffer, 1 + INTERPOLATED_FRAMES> InnerBuffers(KestavaParam& context)
{
    return {{{context.downScaleYFramePtr, context.bufferSize, "downScaleYFramePtr"},
             {context.tmpInnerBuf[0], context.FrameBytes(), "tmpInnerBuf0"},
             {context.tmpInnerBuf[1], context.FrameBytes(), "tmpInnerBuf1"},
             {context.tmpInnerBuf[2], context.FrameBytes(), "tmpInnerBuf2"}}};
}

}  // namespace

int KestavaParam::CreateInnerBuffer(const qka_algo_mem_allocator_v2_t* allocator)
{
    if (!allocator) {
        return FRC_FAIL(FRC_ERR_GENERAL, "%s,%d qka_algo_mem_allocator_v2_t is nullptr!\n", __func__, __LINE__);
    }
    if (bufferSize < 1 || width < 1 || height < 1) {
        return FRC_FAIL(FRC_ERR_GENERAL, "%s,%d input bufferSize is <=0!\n", __func__, __LINE__);
    }
    bool complete = true;
    for (const InnerBuffer& buffer : InnerBuffers(*this)) {
        buffer.data = static_cast<uint8_t*>(allocator->malloc(buffer.size, buffer.tag, nullptr));
        complete &= buffer.data != nullptr;
    }
    return complete ? FRC_OK : FRC_FAIL(FRC_ERR_GENERAL, "%s,%d CreateInnerBuffer is failed!\n", __func__, __LINE__);
}

void KestavaParam::ReleaseInnerBuffer(const qka_algo_mem_allocator_v2_t* allocator)
{
    for (const InnerBuffer& buffer : InnerBuffers(*this)) {
        if (buffer.data) allocator->free(buffer.data, buffer.tag, 0);
        buffer.data = nullptr;
    }
}

int KestavaParam::CopyInnerBufferToOut(const AlgoProcessParam* param) const
{
    const ptrdiff_t stride = param->outputStride;
    int result = 0;
    for (int k = 0; k < INTERPOLATED_FRAMES; ++k) {
        const uint8_t* const luma = tmpInnerBuf[k];
        result += CopyRows(TightView(luma, Size()), param->frameOut[k], stride);
        result += CopyRows(TightView(luma + Area(Size()), {width, height / 2}),
                           param->frameOut[k] + stride * param->outputUvRow, stride);
    }
    return result == 0 ? FRC_OK : FRC_FAIL(FRC_ERR_MEMORY, "%s %d memcpy is error!\n", __func__, __LINE__);
}
