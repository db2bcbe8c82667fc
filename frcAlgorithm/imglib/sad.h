// Sums of absolute differences between two blocks of 8-bit samples. Nothing outside the blocks is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "platform/simd.h"

inline int Sad4x4(const uint8_t* a, const uint8_t* b, int pitch)
{
    const auto gather = [pitch](const uint8_t* p) {
        return simd::LoadQuarters<simd::U8x16>(p, p + pitch, p + 2 * pitch, p + 3 * pitch);
    };
    simd::SadSum sum;
    sum.Add(gather(a), gather(b));
    return sum.Total();
}

inline int NeonSad8x8(const uint8_t* a, const uint8_t* b, int pitch)
{
    simd::SadSum sum;
    for (int y = 0; y < 8; ++y, a += pitch, b += pitch) {
        sum.Add(simd::LoadLow<simd::U8x16>(a), simd::LoadLow<simd::U8x16>(b));
    }
    return sum.Total();
}

// Sixteen columns: Low() is the left eight, High() the right.
template <int ROWS>
inline simd::SadSum Sad16Wide(const uint8_t* a, const uint8_t* b, ptrdiff_t pitchA, ptrdiff_t pitchB)
{
    simd::SadSum sum;
#pragma GCC unroll 18
    for (int y = 0; y < ROWS; ++y, a += pitchA, b += pitchB) {
        sum.Add(simd::Load<simd::U8x16>(a), simd::Load<simd::U8x16>(b));
    }
    return sum;
}

// Top left, top right, bottom left, bottom right.
inline simd::I32x4 NeonSad16x16Quarters(const uint8_t* a, const uint8_t* b, ptrdiff_t pitchA, ptrdiff_t pitchB)
{
    const simd::SadSum top = Sad16Wide<8>(a, b, pitchA, pitchB);
    const simd::SadSum bottom = Sad16Wide<8>(a + 8 * pitchA, b + 8 * pitchB, pitchA, pitchB);
    return simd::SadSum::Halves(top, bottom);
}

// An 18x18 block, laid out to be compared many times: its rows' first 16 samples, and their last two gathered.
class Block18x18 {
public:
    Block18x18(const uint8_t* first, ptrdiff_t pitch)
    {
        Read(first, pitch, [this](int part, simd::U8x16 samples) { mParts[part] = samples; });
    }

    int Sad(const uint8_t* other, ptrdiff_t pitch) const
    {
        return Sad(other, pitch, [](int) { return false; });
    }

    // The same, unless `settled(part)` holds for the sum of the first eight rows: then that part. `settled` must hold
    // for every sum at least as large as one for which it holds, so that the part decides as the whole would.
    template <class Settled>
    int Sad(const uint8_t* other, ptrdiff_t pitch, Settled settled) const
    {
        simd::SadSum sum;
        const auto add = [&](int part, simd::U8x16 samples) { sum.Add(samples, mParts[part]); };
        Read<0, SETTLING_ROWS>(other, pitch, add);
        if (settled(sum.Total())) return sum.Total();
        Read<SETTLING_ROWS, SIDE>(other + SETTLING_ROWS * pitch, pitch, add);
        return sum.Total();
    }

private:
    static constexpr int SIDE = 18;
    static constexpr int SETTLING_ROWS = 8;

    // Rows FIRST to LAST - 1, from `row` on, which is row FIRST.
    template <int FIRST = 0, int LAST = SIDE, class Take>
    static void Read(const uint8_t* row, ptrdiff_t pitch, Take take)
    {
        static_assert(FIRST % 8 == 0, "the last two samples are gathered eight rows at a time");
        simd::U16x8 ends{};
#pragma GCC unroll 18
        for (int y = FIRST; y < LAST; ++y, row += pitch) {
            take(y, simd::Load<simd::U8x16>(row));
            ends[y % 8] = simd::Load<uint16_t>(row + 16);
            if (y % 8 == 7 || y == SIDE - 1) {
                take(SIDE + y / 8, simd::As<simd::U8x16>(std::exchange(ends, simd::U16x8{})));
            }
        }
    }

    simd::U8x16 mParts[SIDE + 3];
};

inline int NeonSad18x18(const uint8_t* a, const uint8_t* b, ptrdiff_t pitchA, ptrdiff_t pitchB)
{
    return Block18x18(a, pitchA).Sad(b, pitchB);
}
