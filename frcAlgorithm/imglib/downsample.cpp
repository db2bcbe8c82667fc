/*
 * Shrinks planes by four on each axis, filtering down the columns first and then along the rows.
 * Groups of eight output pixels take the vector path, and ReducePixel does the rest. Both paths
 * round after each direction, so they agree on the result.
 */
#include "frcAlgorithm/imglib/downsample.h"

#include <array>

#include "platform/simd.h"

using namespace simd;

namespace {

constexpr int FACTOR = 4;
constexpr int GROUP = 8;  // output pixels per step

using SourceRows = std::array<const uint8_t*, FACTOR>;

template <class T>
T Tent(T a, T b, T c, T d)
{
    // The weights add up to 8, so adding 4 before the shift rounds to nearest.
    return (a + d + (b + c) * 3 + 4) >> 3;
}

uint8_t ReducePixel(const SourceRows& rows, int left, int width)
{
    const auto column = [&](int k) {
        // Past the right edge the last column repeats: at a width of 35, output pixel 8 reads
        // columns 32, 33, 34 and 34.
        const int x = std::min(left + k, width - 1);
        return Tent<int>(rows[0][x], rows[1][x], rows[2][x], rows[3][x]);
    };
    return static_cast<uint8_t>(Tent(column(0), column(1), column(2), column(3)));
}

// Sixteen source columns give four sums, still to be rounded.
I32x4 ReduceFourPixels(const SourceRows& rows, int left)
{
    // In each 16-bit lane the low byte is the even column and the high byte the odd one.
    const auto even = [&](int r) { return Load<U16x8>(rows[r] + left) & 0xFF; };
    const auto odd = [&](int r) { return Load<U16x8>(rows[r] + left) >> 8; };
    const auto evenColumns = As<I16x8>(Tent(even(0), even(1), even(2), even(3)));
    const auto oddColumns = As<I16x8>(Tent(odd(0), odd(1), odd(2), odd(3)));
    // Columns 0 and 2 of each four weigh 1 and 3, columns 1 and 3 weigh 3 and 1, which together
    // make 1 3 3 1.
    return DotPairs(evenColumns, I16x8{1, 3, 1, 3, 1, 3, 1, 3}) + DotPairs(oddColumns, I16x8{3, 1, 3, 1, 3, 1, 3, 1});
}

}  // namespace

bool Downsample2XSpaceTent::Realloc(const Point<int>& maxSize)
{
    return maxSize.x >= 0 && maxSize.y >= 0 && work.Realloc(maxSize.x, (maxSize.y + 1) / 2, ROW_ALIGNMENT);
}

bool Downsample2XSpaceTent::Process(const Matrix<uint8_t>& src, const Matrix<uint8_t>& dst, void* /*line0*/,
                                    void* /*line1*/)
{
    const int wholePixels = std::min(dst.width, src.width / FACTOR);
    // Fewer than eight whole pixels cannot fill a group, so ReducePixel then does the entire row.
    const int groupedPixels = wholePixels >= GROUP ? wholePixels : 0;
    for (int y = 0; y < dst.height; ++y) {
        SourceRows rows;
        for (int r = 0; r < FACTOR; ++r) rows[r] = src.Row(std::min(FACTOR * y + r, src.height - 1));
        uint8_t* const out = dst.Row(y);
        ForEachGroup<GROUP>(groupedPixels, [&](int x) {
            // A sum is at most 8 * 255 = 2040, so it fits a 16-bit lane.
            const I16x8 sums = Narrow(ReduceFourPixels(rows, FACTOR * x), ReduceFourPixels(rows, FACTOR * x + 16));
            StoreLow(out + x, Narrow((sums + 4) >> 3, I16x8{}));
        });
        for (int x = groupedPixels; x < dst.width; ++x) out[x] = ReducePixel(rows, FACTOR * x, src.width);
    }
    return true;
}

int Downsample::Run() const
{
    downsampler->Process((*pyramid)[0], (*pyramid)[2], lineA, lineB);
    // Reads the level that the call before has just written, so the order matters.
    downsampler->Process((*pyramid)[2], (*pyramid)[4], lineA, lineB);
    return 0;
}
