/*
 * Writes an interpolated frame's luma and chroma into tightly packed rows. CDeEdgeUint8 waits for
 * the GPU, syncs the cache and copies the luma without its border; CI420ToNv12 interleaves U and
 * V. The latter neither waits nor syncs, so its planes must be complete in CPU memory when it
 * runs.
 */
#include "frcAlgorithm/engineering/output_conversion.h"

#include "frcAlgorithm/common/cost_timer.h"
#include "frcAlgorithm/engineering/nd_kernel.h"
#include "frcAlgorithm/imglib/borders.h"
#include "platform/simd.h"

using namespace simd;

void InterleaveChroma(const uint8_t* u, const uint8_t* v, int pairs, uint8_t* interleaved)
{
    ForEachGroup<16>(pairs, [=](int i) {
        const auto us = Load<U8x16>(u + i);
        const auto vs = Load<U8x16>(v + i);
        Store(interleaved + 2 * i, ZipLow(us, vs));
        Store(interleaved + 2 * i + 16, ZipHigh(us, vs));
    });
}

int CDeEdgeUint8::Process()
{
    const LumaCropParams& p = mParams;
    const Stopwatch whole;
    const int failure = WaitForGpu();
    LogAndPrintCost("ClFinish_", whole.Milliseconds());
    if (failure) return failure;
    SyncCache(p.paddedLuma, CACHE_SYNC_AFTER_GPU_WRITE);
    {
        const CostTimer timer("deEdgeMirrorNeon_");
        Matrix<const uint8_t> picture;
        // InteriorView drops the border, then Subs keeps the top left inputSize of what remains.
        InteriorView(p.paddedLuma, {p.width, p.height}, p.border).Subs(point(0), p.inputSize, picture);
        CopyRows(picture, p.destination, p.inputSize.x);
    }
    PrintCost("DEEDGEUINT8_", whole.Milliseconds());
    return CAlgoBaseImpl::Process();
}

int CI420ToNv12::Process()
{
    const InterleaveParams& p = mParams;
    const Point<int> size = p.padFlag ? p.inputSize / 2 : Point<int>{p.halfWidth, p.halfHeight};
    for (int y = 0; y < size.y; ++y) {
        // Sources advance by the full plane width, the destination by the kept one: with halfWidth
        // 960 and 950 pairs kept, output rows are 1900 bytes apart.
        InterleaveChroma(p.u + y * p.halfWidth, p.v + y * p.halfWidth, size.x, p.destination + 2 * y * size.x);
    }
    return CAlgoBaseImpl::Process();
}
