/*
 * Copies the luma in one run and splits the interleaved chroma into two planes, either alone or
 * followed by building a pyramid from the same luma. A failed copy returns before the base class's
 * Process is reached.
 */
#include "frcAlgorithm/engineering/frame_conversion.h"

#include "frcAlgorithm/common/cost_timer.h"
#include "frcAlgorithm/imglib/borders.h"
#include "platform/simd.h"

using namespace simd;

void SplitChroma(const uint8_t* interleaved, int pairs, uint8_t* u, uint8_t* v)
{
    // A group of 16 pairs spans 32 bytes: bytes 0, 2, 4 and so on go to `u`, bytes 1, 3, 5 and so
    // on to `v`.
    ForEachGroup<16>(pairs, [=](int i) {
        const auto front = Load<U8x16>(interleaved + 2 * i);
        const auto back = Load<U8x16>(interleaved + 2 * i + 16);
        Store(u + i, Even(front, back));
        Store(v + i, Odd(front, back));
    });
}

int CNv12ToI420New::Process()
{
    const PlaneSplitParams& p = mParams;
    const Matrix<uint8_t>& luma = p.srcFrame->Y;
    if (CopyElements(p.dstY->data, luma.data, Area(luma.Size())) != 0) {
        return FRC_FAIL(FRC_ERR_GENERAL, "memcpy is failed!\n");
    }
    SplitChroma(p.srcFrame->U.data, Area(p.dstU->Size()), p.dstU->data, p.dstV->data);
    return CAlgoBaseImpl::Process();
}

int CNv12ToI420AndDownSample::Process()
{
    {
        const CostTimer timer("NV12TOI420ANDDOWNSAMPLE_");
        const FrameConversionParams& p = mParams;
        const Matrix<uint8_t>& luma = p.srcFrame->Y;
        // Level 0 must hold the luma before Run, which is given the pyramid but no source frame.
        for (uint8_t* copy : {p.dstY->data, (*p.framePyramid)[0].data}) {
            if (CopyElements(copy, luma.data, Area(luma.Size())) != 0) {
                return FRC_FAIL(FRC_ERR_GENERAL, "memcpy error!\n");
            }
        }
        // Luma of 1920 x 1080 has 960 x 540 = 518400 pairs.
        SplitChroma(p.srcFrame->U.data, Area(luma.Size() / 2), p.dstU->data, p.dstV->data);

        const CostTimer levelsTimer("nv21DownScale");
        Downsample{p.downsampler, p.framePyramid, p.lineA, p.lineB}.Run();
    }
    return CAlgoBaseImpl::Process();
}
