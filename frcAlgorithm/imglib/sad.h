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
    return simd::SadSum::Halves(top, bottom);
}

// An 18x18 block, laid out to be compared many times: its rows' first 16 samples, and their last two gathered.
class Block18x18 {
public:
    Block18x18(const uint8_t* first, ptrdiff_t pitch)
    {
        for (int y = 0; y < SIDE; ++y) mRows[y] = simd::Load<simd::U8x16>(first + y * pitch);
        mEnds[0] = RowEnds<8>(first, pitch);
        mEnds[1] = RowEnds<8>(first + 8 * pitch, pitch);
        mEnds[2] = RowEnds<2>(first + 16 * pitch, pitch);
    }

    int Sad(const uint8_t* other, ptrdiff_t pitch) const
    {
        simd::SadSum sum;
#pragma GCC unroll 18
        for (int y = 0; y < SIDE; ++y) sum.Add(simd::Load<simd::U8x16>(other + y * pitch), mRows[y]);
        sum.Add(RowEnds<8>(other, pitch), mEnds[0]);
        sum.Add(RowEnds<8>(other + 8 * pitch, pitch), mEnds[1]);
        sum.Add(RowEnds<2>(other + 16 * pitch, pitch), mEnds[2]);
        return sum.Total();
    }

private:
    static constexpr int SIDE = 18;

    // Through general registers: the vector unit's loads are what limits a comparison.
    template <int ROWS>
    static simd::U8x16 RowEnds(const uint8_t* first, ptrdiff_t pitch)
    {
        uint64_t ends[2] = {};
        for (int y = 0; y < ROWS; ++y)
            ends[y / 4] |= uint64_t{simd::Load<uint16_t>(first + y * pitch + 16)} << (y % 4 * 16);
        return simd::As<simd::U8x16>(simd::U64x2{ends[0], ends[1]});
    }

    simd::U8x16 mRows[SIDE];
    simd::U8x16 mEnds[3];
};

inline int NeonSad18x18(const uint8_t* a, const uint8_t* b, ptrdiff_t pitchA, ptrdiff_t pitchB)
{
    return Block18x18(a, pitchA).Sad(b, pitchB);
}
