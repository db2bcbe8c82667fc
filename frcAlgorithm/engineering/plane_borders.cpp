/*
 * Makes bordered copies of planes and maps from tightly packed sources, and strips such borders
 * again. The luma plane and the map end with a cache sync, because the GPU reads what the CPU has
 * just written.
 */
#include "frcAlgorithm/engineering/plane_borders.h"

#include "frcAlgorithm/common/cost_timer.h"
#include "frcAlgorithm/imglib/borders.h"

int NeonUint8EdgeMirrorForTwoOutPut(const uint8_t* src, uint8_t* out1, uint8_t* out2, int border, Point<int> size)
{
    const Matrix<uint8_t> narrow = InteriorView(out1, size, border);
    const Matrix<uint8_t> wide = InteriorView(out2, size, WIDE_BORDER);
    // Sums the results of all bounded copies, so one check at the end covers them; after a failure
    // the remaining copies still run.
    int result = 0;
    for (int y = 0; y < size.y; ++y, src += size.x) {
        result += CopyRowWithEnds<Border::MIRROR>(src, narrow.Row(y), size.x, border);
        result += CopyRowWithEnds<Border::REPLICATE>(src, wide.Row(y), size.x, WIDE_BORDER.x);
    }
    // Comes after the loop because it sees only the bordered views: the rows above and below are
    // drawn from rows whose ends are already filled, which also gives the corners.
    result +=
        FillOuterRows<Border::MIRROR>(narrow, point(border)) + FillOuterRows<Border::REPLICATE>(wide, WIDE_BORDER);
    return result == 0 ? FRC_OK : FRC_FAIL(FRC_ERR_GENERAL, "memcpy error!\n");
}

int NeonUint16EdgeMirror(const uint16_t* src, uint16_t* dst, int border, Point<int> size)
{
    return CopyWithBorder<Border::MIRROR>(TightView(src, size), dst, point(border));
}

void NeonUint8DeEdgeMirror(uint8_t* dst, const uint8_t* src, int border, Point<int> size)
{
    CopyRows(InteriorView(src, size, border), dst, size.x);
}

void Nv12Toi420Y(uint8_t* dst, const uint8_t* src, size_t len)
{
    // A failure is only logged, so the caller cannot tell that the copy did not happen.
    if (CopyElements(dst, src, len) != 0) FRC_LOGE("memcpy is error!\n");
}

int CEdgeMirrorU8ForTwoOutPut::Process()
{
    const PlaneBorderParams& p = mParams;
    // Skips the copies and the sync alike, so both buffers must still hold this plane untouched.
    if (p.made) return CAlgoBaseImpl::Process();
    {
        const CostTimer timer("NeonUint8EdgeMirrorForTwoOutPut_");
        const int failure =
            NeonUint8EdgeMirrorForTwoOutPut(p.source, p.cellBorderCopy, p.wideCopy, p.border, {p.width, p.height});
        if (failure) return failure;
    }
    if (p.luma) SyncCache(p.cellBorderCopy, CACHE_SYNC_AFTER_CPU_WRITE);
    return CAlgoBaseImpl::Process();
}

int CEdgeMirrorUint16::Process()
{
    {
        const CostTimer timer("EDGEMIRRORUINT16_");
        const MapBorderParams& p = mParams;
        FRC_CHECK(NeonUint16EdgeMirror(p.source, p.bordered, p.border, {p.width, p.height}) == 0);
        SyncCache(p.bordered, CACHE_SYNC_AFTER_CPU_WRITE);
    }
    return CAlgoBaseImpl::Process();
}
