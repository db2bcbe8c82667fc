// Blends round halves up. A weight is in 256ths and may be 0 or 256.
#pragma once

#include "platform/simd.h"

constexpr int FULL_WEIGHT = 256;

constexpr int Weighted(int value, int weight)
{
    return (value * weight + FULL_WEIGHT / 2) >> 8;
}

constexpr int Lerp(int from, int to, int weight)
{
    return from + Weighted(to - from, weight);
}

// Both factors are negated, because a full weight fits a 16-bit lane only as -32768.
inline simd::I16x8 Weighted(simd::I16x8 value, simd::I16x8 weight)
{
    return simd::MulRound(-value, weight * -128);
}

inline simd::I16x8 Lerp(simd::I16x8 from, simd::I16x8 to, simd::I16x8 weight)
{
    return from + Weighted(to - from, weight);
}

// For a fraction below 1, given in 32768ths.
inline simd::I16x8 LerpFraction(simd::I16x8 from, simd::I16x8 to, simd::I16x8 fraction)
{
    return from + simd::MulRound(to - from, fraction);
}
