#include "frcAlgorithm/kestavaPara/kestava_param.h"

#include <array>

#include "frcAlgorithm/common/memory/allocator.h"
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

// Whether two rows of an output frame can lie `rows` apart, rows >= 0: two luma rows, or a luma row and a chroma row.
bool IsRowDistance(const KestavaParam& context, const AlgoProcessParam& param, uint64_t rows)
{
    const uint64_t height = context.height;
    const uint64_t chromaRow = param.outputUvRow;
    return rows < height || (rows + height > chromaRow && rows < chromaRow + height / 2);
}

// Frames laid out alike meet where a row of the later one starts less than a row's width away from some row of the
// earlier one. With rows as far apart as they are wide or more, only the two rows of the earlier frame on either side
// of that start can be that close.
bool FramesOverlap(const KestavaParam& context, const AlgoProcessParam& param, const uint8_t* a, const uint8_t* b)
{
    const auto x = reinterpret_cast<uintptr_t>(a);
    const auto y = reinterpret_cast<uintptr_t>(b);
    const uint64_t apart = x > y ? x - y : y - x;
    const uint64_t stride = param.outputStride;
    const uint64_t width = context.width;
    const uint64_t rows = apart / stride;
    const uint64_t past = apart % stride;
    return (past < width && IsRowDistance(context, param, rows)) ||
           (stride - past < width && IsRowDistance(context, param, rows + 1));
}

// Whether a row of an NV12 frame of the context's size, `stride` apart, shares a byte with a block that the library
// holds.
bool FrameMeetsHeldBlock(const KestavaParam& context, const uint8_t* luma, const uint8_t* chroma, int stride)
{
    return RowsMeetHeldBlock(luma, context.height, context.width, stride) ||
           RowsMeetHeldBlock(chroma, context.height / 2, context.width, stride);
}

struct Delivery {
    const KestavaParam* context;
    const AlgoProcessParam* param;
};

// Copies frame k row by row, luma before chroma. Gives the sum of the bounded copies' results.
int DeliverFrame(const Delivery& delivery, int k)
{
    const KestavaParam& context = *delivery.context;
    const AlgoProcessParam& param = *delivery.param;
    int result = 0;
    for (int y = 0; y < context.height * 3 / 2; ++y) {
        const int row = y < context.height ? y : y - context.height + param.outputUvRow;
        result += CopyElements(param.frameOut[k] + static_cast<ptrdiff_t>(row) * param.outputStride,
                               context.tmpInnerBuf[k] + static_cast<ptrdiff_t>(y) * context.width, context.width);
    }
    return result;
}

}  // namespace

int CHostStep::Process()
{
    if (mParams.step(mParams.job, mParams.part) != 0) return FRC_ERR_MEMORY;
    return CAlgoBaseImpl::Process();
}

int CHostSteps::CreateDag()
{
    for (CHostStep& part : mParts) AddStartAlgo(&part);
    return FRC_OK;
}

int CHostSteps::Run(HostStepParams::Step step, const void* job)
{
    for (int part = 0; part < PARTS; ++part) mParts[part].SetParameter({step, job, part});
    SubmitDag();
    return WaitFinish() == FRC_OK ? FRC_OK : FRC_ERR_MEMORY;
}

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
        buffer.data = static_cast<uint8_t*>(AllocateFromTable(*allocator, buffer.size, buffer.tag, nullptr));
        complete &= buffer.data != nullptr;
    }
    if (!complete) return FRC_FAIL(FRC_ERR_GENERAL, "%s,%d CreateInnerBuffer is failed!\n", __func__, __LINE__);
    return steps.CreateDag();
}

void KestavaParam::ReleaseInnerBuffer(const qka_algo_mem_allocator_v2_t* allocator)
{
    for (const InnerBuffer& buffer : InnerBuffers(*this)) {
        if (buffer.data) ReleaseToTable(*allocator, buffer.data, buffer.tag);
        buffer.data = nullptr;
    }
}

bool KestavaParam::OutputsOverlap(const AlgoProcessParam& param) const
{
    for (int k = 0; k < INTERPOLATED_FRAMES; ++k) {
        for (int l = k + 1; l < INTERPOLATED_FRAMES; ++l) {
            if (FramesOverlap(*this, param, param.frameOut[k], param.frameOut[l])) return true;
        }
    }
    return false;
}

bool KestavaParam::InputMeetsHeldBlock(const AlgoProcessParam& param) const
{
    return FrameMeetsHeldBlock(*this, param.inputFrame, param.inputFrame + param.inputUvOffset, width);
}

bool KestavaParam::OutputMeetsHeldBlock(const AlgoProcessParam& param, int k) const
{
    uint8_t* const luma = param.frameOut[k];
    return FrameMeetsHeldBlock(*this, luma, luma + static_cast<ptrdiff_t>(param.outputUvRow) * param.outputStride,
                               param.outputStride);
}

int KestavaParam::CopyInnerBufferToOut(const AlgoProcessParam* param)
{
    static_assert(CHostSteps::PARTS == INTERPOLATED_FRAMES);
    const int result = steps.Run<Delivery, DeliverFrame>({this, param});
    return result == 0 ? FRC_OK : FRC_FAIL(FRC_ERR_MEMORY, "%s %d memcpy is error!\n", __func__, __LINE__);
}
