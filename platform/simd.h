// 128-bit SIMD: NEON on arm64, SSE up to 4.1 on x86-64. No other file knows which.
//
// The types are the compiler's own vectors, so arithmetic, shifts, comparisons (all ones where true), `?:`
// and `v[lane]` work lane by lane. This file adds what operators cannot say.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__aarch64__)
#include <arm_neon.h>
#elif defined(__SSE4_1__)
#include <smmintrin.h>
#else
#error "Vorlane needs NEON on arm64 or SSE4.1 on x86-64"
#endif

namespace simd {

using U8x16 = uint8_t __attribute__((vector_size(16)));
using I16x8 = int16_t __attribute__((vector_size(16)));
using U16x8 = uint16_t __attribute__((vector_size(16)));
using I32x4 = int32_t __attribute__((vector_size(16)));
using U32x4 = uint32_t __attribute__((vector_size(16)));
using U64x2 = uint64_t __attribute__((vector_size(16)));
using F32x4 = float __attribute__((vector_size(16)));

// Calls body(x) for groups of LANES elements that cover 0 to count - 1, with count at least LANES. This is
// how every row tail is handled: the last group is moved back to end with the row, so nothing beyond the row
// is touched. It may repeat elements, so a body must not read what it writes.
template <int LANES, class Body>
inline void ForEachGroup(int count, Body body)
{
    for (int x = 0; x < count; x += LANES) body(x + LANES <= count ? x : count - LANES);
}

// The same bits as another type.
template <class To, class From>
inline To As(From from)
{
    static_assert(sizeof(To) == sizeof(From));
    To to;
    memcpy(static_cast<void*>(&to), &from, sizeof to);
    return to;
}

template <class V, class Scalar>
inline V Splat(Scalar value)
{
    return V{} + static_cast<std::decay_t<decltype(V{}[0])>>(value);
}

// Memory: no access needs any alignment.

template <class V>
inline V Load(const void* from)
{
    V value;
    memcpy(&value, from, sizeof value);
    return value;
}

template <class V>
inline void Store(void* to, V value)
{
    memcpy(to, &value, sizeof value);
}

// Eight bytes; the upper half is zero.
template <class V>
inline V LoadLow(const void* from)
{
    return As<V>(U64x2{Load<uint64_t>(from), 0});
}

template <class V>
inline V LoadHalves(const void* low, const void* high)
{
    return As<V>(U64x2{Load<uint64_t>(low), Load<uint64_t>(high)});
}

template <class V>
inline V LoadQuarters(const void* a, const void* b, const void* c, const void* d)
{
    return As<V>(I32x4{Load<int32_t>(a), Load<int32_t>(b), Load<int32_t>(c), Load<int32_t>(d)});
}

template <class V>
inline void StoreLow(void* to, V value)
{
    Store(to, As<U64x2>(value)[0]);
}

template <class V>
inline void StoreHigh(void* to, V value)
{
    Store(to, As<U64x2>(value)[1]);
}

// For the `step`-th block of a walk from left to right: asks for that block's share of the cache lines of the rows
// that start `rowsAhead` below it, which need not exist. Hardware cannot follow that many rows at once.
template <int COLUMNS, int ROWS>
inline void PrefetchRows(const uint8_t* block, ptrdiff_t pitch, int rowsAhead, unsigned step)
{
    constexpr unsigned LINES = COLUMNS * ROWS / 64;
    const uintptr_t first = reinterpret_cast<uintptr_t>(block) + (rowsAhead + step * LINES % ROWS) * pitch;
    // NOLINTNEXTLINE(performance-no-int-to-ptr): a pointer may not leave its buffer
    for (unsigned i = 0; i < LINES; ++i) __builtin_prefetch(reinterpret_cast<const void*>(first + i * pitch), 0, 2);
}

// Lane order: Zip alternates the lanes of a half of a and b; Even and Odd pick from a, then from b.

inline U8x16 ZipLow(U8x16 a, U8x16 b)
{
    return __builtin_shufflevector(a, b, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
}

inline U8x16 ZipHigh(U8x16 a, U8x16 b)
{
    return __builtin_shufflevector(a, b, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
}

inline I16x8 ZipLow(I16x8 a, I16x8 b)
{
    return __builtin_shufflevector(a, b, 0, 8, 1, 9, 2, 10, 3, 11);
}

inline I16x8 ZipHigh(I16x8 a, I16x8 b)
{
    return __builtin_shufflevector(a, b, 4, 12, 5, 13, 6, 14, 7, 15);
}

inline I32x4 ZipLow(I32x4 a, I32x4 b)
{
    return __builtin_shufflevector(a, b, 0, 4, 1, 5);
}

inline I32x4 ZipHigh(I32x4 a, I32x4 b)
{
    return __builtin_shufflevector(a, b, 2, 6, 3, 7);
}

// The upper half of a, then the lower half of b.
inline U64x2 Straddle(U64x2 a, U64x2 b)
{
    return __builtin_shufflevector(a, b, 1, 2);
}

inline U8x16 Even(U8x16 a, U8x16 b)
{
    return __builtin_shufflevector(a, b, 0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
}

inline U8x16 Odd(U8x16 a, U8x16 b)
{
    return __builtin_shufflevector(a, b, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31);
}

inline I16x8 Even(I16x8 a, I16x8 b)
{
    return __builtin_shufflevector(a, b, 0, 2, 4, 6, 8, 10, 12, 14);
}

inline I16x8 Odd(I16x8 a, I16x8 b)
{
    return __builtin_shufflevector(a, b, 1, 3, 5, 7, 9, 11, 13, 15);
}

inline I32x4 Even(I32x4 a, I32x4 b)
{
    return __builtin_shufflevector(a, b, 0, 2, 4, 6);
}

inline I32x4 Odd(I32x4 a, I32x4 b)
{
    return __builtin_shufflevector(a, b, 1, 3, 5, 7);
}

// Each pair of lanes holds its first, or its second, twice.

inline I16x8 RepeatEven(I16x8 v)
{
    return __builtin_shufflevector(v, v, 0, 0, 2, 2, 4, 4, 6, 6);
}

inline I16x8 RepeatOdd(I16x8 v)
{
    return __builtin_shufflevector(v, v, 1, 1, 3, 3, 5, 5, 7, 7);
}

// Widening keeps the value.

inline I16x8 WidenLow(U8x16 v)
{
    return As<I16x8>(ZipLow(v, U8x16{}));
}

inline I16x8 WidenHigh(U8x16 v)
{
    return As<I16x8>(ZipHigh(v, U8x16{}));
}

inline I32x4 WidenLow(I16x8 v)
{
    return As<I32x4>(ZipLow(v, v)) >> 16;
}

inline I32x4 WidenHigh(I16x8 v)
{
    return As<I32x4>(ZipHigh(v, v)) >> 16;
}

inline I16x8 LoadWidened(const uint8_t* from)
{
    return WidenLow(LoadLow<U8x16>(from));
}

inline F32x4 ToFloat(I32x4 v)
{
    return __builtin_convertvector(v, F32x4);
}

inline I32x4 Truncate(F32x4 v)
{
    return __builtin_convertvector(v, I32x4);
}

template <class V>
inline V Min(V a, V b)
{
    return a < b ? a : b;
}

template <class V>
inline V Max(V a, V b)
{
    return a > b ? a : b;
}

template <class V>
inline V Abs(V v)
{
    return v < 0 ? -v : v;
}

template <class V>
inline V Clamp(V v, V low, V high)
{
    return Min(Max(v, low), high);
}

// The operations that each instruction set spells its own way:
//
//   Narrow(a, b)          a's lanes, then b's, saturated to half their width
//   MulRound(a, b)        (a * b + 0x4000) >> 15; not for both -32768
//   AddSaturate(a, b)     a + b, or 65535 where that is more
//   DotPairs(v, weights)  v[2i] * weights[2i] + v[2i+1] * weights[2i+1]; a pair of byte weights sums to 127 at most
//   Shuffle(v, indices)   v[indices[i]], with indices below 16
//   Any(v)                whether any bit is set
//   Bits(mask)            a comparison of four lanes as bits 0 to 3
//   SadSum                sums of absolute byte differences, bytes 0 to 7 and 8 to 15 apart; up to 32 Adds.
//                         Halves(a, b) gives Low and High of a, then of b

// clang-format off
#if defined(__aarch64__)

inline U8x16 Narrow(I16x8 a, I16x8 b) { return vqmovun_high_s16(vqmovun_s16(a), b); }
inline I16x8 Narrow(I32x4 a, I32x4 b) { return vqmovn_high_s32(vqmovn_s32(a), b); }
inline I16x8 MulRound(I16x8 a, I16x8 b) { return vqrdmulhq_s16(a, b); }
inline U16x8 AddSaturate(U16x8 a, U16x8 b) { return vqaddq_u16(a, b); }
inline U8x16 Shuffle(U8x16 v, U8x16 indices) { return vqtbl1q_u8(v, indices); }
template <class V> inline bool Any(V v) { return vmaxvq_u32(As<uint32x4_t>(v)) != 0; }
inline unsigned Bits(I32x4 mask) { return vaddvq_s32(mask & I32x4{1, 2, 4, 8}); }

inline I16x8 DotPairs(U8x16 v, U8x16 weights)
{
    return As<I16x8>(vpaddq_u16(vmull_u8(vget_low_u8(v), vget_low_u8(weights)), vmull_high_u8(v, weights)));
}

inline I32x4 DotPairs(I16x8 v, I16x8 weights)
{
    return vpaddq_s32(vmull_s16(vget_low_s16(v), vget_low_s16(weights)), vmull_high_s16(v, weights));
}

class SadSum {
public:
    void Add(U8x16 a, U8x16 b) { mSums = vpadalq_u8(mSums, vabdq_u8(a, b)); }
    int Low() const { return vaddlv_u16(vget_low_u16(mSums)); }
    int High() const { return vaddlv_u16(vget_high_u16(mSums)); }
    int Total() const { return vaddlvq_u16(mSums); }
    static I32x4 Halves(SadSum a, SadSum b) { return As<I32x4>(vpaddq_u32(vpaddlq_u16(a.mSums), vpaddlq_u16(b.mSums))); }

private:
    uint16x8_t mSums{};
};

#else

template <class V> inline __m128i Raw(V v) { return As<__m128i>(v); }

inline U8x16 Narrow(I16x8 a, I16x8 b) { return As<U8x16>(_mm_packus_epi16(Raw(a), Raw(b))); }
inline I16x8 Narrow(I32x4 a, I32x4 b) { return As<I16x8>(_mm_packs_epi32(Raw(a), Raw(b))); }
inline I16x8 MulRound(I16x8 a, I16x8 b) { return As<I16x8>(_mm_mulhrs_epi16(Raw(a), Raw(b))); }
inline U16x8 AddSaturate(U16x8 a, U16x8 b) { return As<U16x8>(_mm_adds_epu16(Raw(a), Raw(b))); }
inline U8x16 Shuffle(U8x16 v, U8x16 indices) { return As<U8x16>(_mm_shuffle_epi8(Raw(v), Raw(indices))); }
template <class V> inline bool Any(V v) { return !_mm_testz_si128(Raw(v), Raw(v)); }
inline unsigned Bits(I32x4 mask) { return _mm_movemask_ps(As<__m128>(mask)); }
inline I16x8 DotPairs(U8x16 v, U8x16 weights) { return As<I16x8>(_mm_maddubs_epi16(Raw(v), Raw(weights))); }
inline I32x4 DotPairs(I16x8 v, I16x8 weights) { return As<I32x4>(_mm_madd_epi16(Raw(v), Raw(weights))); }

class SadSum {
public:
    void Add(U8x16 a, U8x16 b) { mSums += As<I32x4>(_mm_sad_epu8(Raw(a), Raw(b))); }
    int Low() const { return mSums[0]; }
    int High() const { return mSums[2]; }
    int Total() const { return Low() + High(); }
    static I32x4 Halves(SadSum a, SadSum b) { return Even(a.mSums, b.mSums); }

private:
    I32x4 mSums{};
};

#endif
// clang-format on

}  // namespace simd
