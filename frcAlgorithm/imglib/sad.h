// Sums of absolute differences between two blocks of 8-bit samples. Nothing outside the blocks is read.
#pragma once

#include <cstddef>
#include <cstdint>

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
    for (int y = 0; y < 8; ++y, a += pitch, b += pitch)
        sum.Add(simd::LoadLow<simd::U8x16>(a), simd::LoadLow<simd::U8x16>(b));
    return sum.Total();
}

// Sixteen columns: Low() is the left eight, High() the right.
template <int ROWS>
inline simd::SadSum Sad16Wide(const uint8_t* a, const uint8_t* b, ptrdiff_t pitchA, ptrdiff_t pitchB)
{
    simd::SadSum sum;
#pragma GCC unroll 18
    for (int y = 0; y < ROWS; ++y, a += pitchA, b += pitchB)
        sum.Add(simd::Load<simd::U8x16>(a), simd::Load<simd::U8x16>(b));
    return sum;
}

// Top left, top right, bottom left, bottom right.
inline simd::I32x4 NeonSad16x16Quarters(const uint8_t* a, const uint8_t* b, ptrdiff_t pitchA, ptrdiff_t pitchB)
{
    const simd::SadSum top = Sad16Wide<8>(a, b, pitchA, pitchB);
    const simd::SadSum bottom = Sad16Wide<8>(a + 8 * pitchA, b + 8 * pitchB, pitchA, pitchB);
    return simd::I32x4{top.Low(), top.High(), bottom.Low(), bottom.High()};
}

// Once the sum has reached `giveUpAt`, any value from there up may be returned.
inline int NeonSad18x18(const uint8_t* a, const uint8_t* b, ptrdiff_t pitchA, ptrdiff_t pitchB,
                        int giveUpAt = INT32_MAX)
{
    using namespace simd;
    const int left = Sad16Wide<18>(a, b, pitchA, pitchB).Total();
    if (left >= giveUpAt) return left;

    const U8x16 lastTwo = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    SadSum right;
    for (int y = 0; y < 18; ++y, a += pitchA, b += pitchB)
        right.Add(Load<U8x16>(a + 2) & lastTwo, Load<U8x16>(b + 2) & lastTwo);
    return left + right.High();
}
