#include "frcAlgorithm/kestavaPara/frame_input.h"

#include <cmath>

#include "frcAlgorithm/common/cost_timer.h"
#include "frcAlgorithm/imglib/borders.h"
#include "platform/simd.h"

using namespace simd;

namespace {

constexpr int GROUP = 8;
constexpr int WIDEST_DESTINATION = 1280;

// Pads part 0, the luma, or part 1, the chroma: copies the plane whole, then its last row once for each row of
// padding. Gives the sum of the bounded copies' results.
int PadPlane(const PaddedInput& input, int part)
{
    const bool isLuma = part == 0;
    const Point<int> size{input.size.x, isLuma ? input.size.y : input.size.y / 2};
    const int paddedHeight = isLuma ? input.paddedHeight : input.paddedHeight / 2;
    const uint8_t* const plane = isLuma ? input.luma : input.chroma;
    uint8_t* const padded = isLuma ? input.padded : input.padded + size.x * input.paddedHeight;
    const uint8_t* const lastRow = plane + Area(size) - size.x;
    int result = CopyElements(padded, plane, Area(size));
    for (int y = size.y; y < paddedHeight; ++y) result += CopyElements(padded + y * size.x, lastRow, size.x);
    return result;
}

int NearestIndex(int index, int sourceCount, int count)
{
    const float ratio = static_cast<float>(sourceCount) / static_cast<float>(count);
    return std::min(static_cast<int>(std::fma(static_cast<float>(index), ratio, 0.5f)), sourceCount - 1);
}

}  // namespace

int PreparePaddedInput(const PaddedInput& input, int part)
{
    if (part < 2) return PadPlane(input, part);
    const CostTimer timer("ResizeUchar_NN_impl_");
    ResizeNearest(TightView<const uint8_t>(input.luma, input.size), input.small);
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
