#include "frcAlgorithm/kestavaPara/frame_input.h"

#include <cmath>

#include "frcAlgorithm/common/cost_timer.h"
#include "frcAlgorithm/imglib/borders.h"
#include "platform/simd.h"

using namespace simd;

namespace {

constexpr int GROUP = 8;
constexpr int WIDEST_DESTINATION = 1280;

int PadPlane(const uint8_t* plane, Point<int> size, uint8_t* padded, int paddedHeight)
{
    const Matrix<const uint8_t> lastRowRepeated{plane + Area(size) - size.x, 0, size.x, paddedHeight - size.y};
    return CopyElements(padded, plane, Area(size)) + CopyRows(lastRowRepeated, padded + Area(size), size.x);
}

int NearestIndex(int index, int sourceCount, int count)
{
    const float ratio = static_cast<float>(sourceCount) / static_cast<float>(count);
    return std::min(static_cast<int>(std::fma(static_cast<float>(index), ratio, 0.5f)), sourceCount - 1);
}

}  // namespace

int PreparePaddedInput(const PaddedInput& input, int part)
{
    const Point<int> size = input.size;
    if (part == 0) return PadPlane(input.luma, size, input.padded, input.paddedHeight);
    if (part == 1) {
        return PadPlane(input.chroma, {size.x, size.y / 2}, input.padded + size.x * input.paddedHeight,
                        input.paddedHeight / 2);
    }
    const CostTimer timer("ResizeUchar_NN_impl_");
    ResizeNearest(TightView<const uint8_t>(input.luma, size), input.small);
    return 0;
}

void ResizeNearest(const Matrix<const uint8_t>& src, const Matrix<uint8_t>& dst)
{
    // Each group of the destination is picked from sixteen source samples, in the same way in every row.
    struct Pick {
        int to;
        int from;
        U8x16 lanes;
    } picks[WIDEST_DESTINATION / GROUP];
    Pick* end = picks;
    ForEachGroup<GROUP>(dst.width, [&](int x) {
        Pick& pick = *end++ = {x, std::min(NearestIndex(x, src.width, dst.width), src.width - 16), U8x16{}};
        for (int i = 0; i < GROUP; ++i) pick.lanes[i] = NearestIndex(x + i, src.width, dst.width) - pick.from;
    });
    for (int y = 0; y < dst.height; ++y) {
        const uint8_t* const in = src.Row(NearestIndex(y, src.height, dst.height));
        uint8_t* const out = dst.Row(y);
        for (const Pick* pick = picks; pick != end; ++pick) {
            StoreLow(out + pick->to, Shuffle(Load<U8x16>(in + pick->from), pick->lanes));
        }
    }
}

Image420 ViewNv12(uint8_t* luma, uint8_t* chroma, Point<int> size)
{
    return {TightView(luma, size), TightView(chroma, size / 2),
            TightView(chroma ? chroma + Area(size / 2) : nullptr, size / 2)};
}
