// Motion vectors and their arithmetic, one at a time and four at a time.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "frcAlgorithm/common/point.h"
#include "platform/simd.h"

// From a position in one frame to the matching position in the other; in 1/16 luma pixel unless stated otherwise.
using MotionVector = Point<short>;

constexpr MotionVector nullVector{0, 0};
constexpr int SUBPIXEL_BITS = 4;
constexpr int SUBPIXELS = 1 << SUBPIXEL_BITS;

// The longest vector in pixels: x and y, then x and y of the small range that holds for an indoor pair.
constexpr float VECTOR_RANGE[4] = {128, 96, 32, 32};
constexpr Point<int> MAX_DISPLACEMENT = Point<int>::Of(VECTOR_RANGE[0], VECTOR_RANGE[1]);

// Pixels to 1/16 pixel. A component that is not finite becomes -32768.
inline MotionVector VectorToFixed(const float pixels[2])
{
    // NOLINTNEXTLINE(bugprone-incorrect-roundings): ranges are positive
    const auto fixed = [](float v) { return std::isfinite(v) ? static_cast<int>(v * SUBPIXELS + 0.5f) : INT16_MIN; };
    return MotionVector::Of(fixed(pixels[0]), fixed(pixels[1]));
}

inline MotionVector VectorLimit(bool smallRange)
{
    return VectorToFixed(smallRange ? VECTOR_RANGE + 2 : VECTOR_RANGE);
}

inline MotionVector ClampToRange(Point<int> v, MotionVector limit)
{
    return MotionVector::Of(std::clamp<int>(v.x, -limit.x, limit.x), std::clamp<int>(v.y, -limit.y, limit.y));
}

constexpr Point<int> Widened(MotionVector v)
{
    return {v.x, v.y};
}

// Both components as one word, to be compared at once.
inline int32_t Packed(MotionVector v)
{
    return simd::As<int32_t>(v);
}

// Four vectors side by side, as they lie in a field: x, y, x, y, ...
using VectorQuad = simd::I16x8;
constexpr int QUAD = 4;

inline VectorQuad LoadQuad(const MotionVector* first)
{
    return simd::Load<VectorQuad>(first);
}

inline VectorQuad SplatQuad(MotionVector v)
{
    return simd::As<VectorQuad>(simd::Splat<simd::I32x4>(Packed(v)));
}

// Lengths are estimated as 123 x the larger component + 51 x the smaller, which is about 128 x the true length.
constexpr int LENGTH_BITS = 7;

// Components must lie above -32768.
inline simd::I32x4 ScaledLength(VectorQuad v)
{
    const VectorQuad size = simd::Abs(v);
    return simd::Max(simd::DotPairs(size, SplatQuad({123, 51})), simd::DotPairs(size, SplatQuad({51, 123})));
}

inline simd::I32x4 RoundLength(simd::I32x4 scaledLength)
{
    return (scaledLength + (1 << (LENGTH_BITS - 1))) >> LENGTH_BITS;
}

inline simd::I32x4 VectorDistance(VectorQuad a, VectorQuad b)
{
    return RoundLength(ScaledLength(a - b));
}

// Four values of a 16-bit map. Loading takes them as unsigned; storing saturates them to signed.
inline simd::I32x4 LoadMapQuad(const void* first)
{
    return simd::As<simd::I32x4>(simd::ZipLow(simd::LoadLow<simd::I16x8>(first), simd::I16x8{}));
}

inline void StoreMapQuad(void* first, simd::I32x4 values)
{
    simd::StoreLow(first, simd::Narrow(values, values));
}
