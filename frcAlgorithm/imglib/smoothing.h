// Separable smoothing of 16-bit maps, mirrored at the edges.
#pragma once

#include <cstdint>

#include "frcAlgorithm/imglib/borders.h"

// Filters the rows of `src` with the taps into `tmp`, which has as many entries. Then dst = finish(the sum of
// term(tap, entry of tmp) down the column). `src` and `dst` may be the same map.
template <int... TAPS, class T, class Term, class Finish>
void SmoothSeparable(const T* src, T* dst, int32_t* tmp, Point<int> size, Term term, Finish finish)
{
    constexpr int COUNT = sizeof...(TAPS);
    constexpr int RADIUS = COUNT / 2;
    const auto convolve = [](auto tapped) {
        constexpr int WEIGHTS[] = {TAPS...};
        int sum = 0;
        for (int k = 0; k < COUNT; ++k) sum += tapped(WEIGHTS[k], k);
        return sum;
    };
    const int width = size.x;
    for (int y = 0; y < size.y; ++y) {
        const T* const in = src + y * width;
        int32_t* const out = tmp + y * width;
        for (int x = RADIUS; x < width - RADIUS; ++x) {
            out[x] = convolve([&](int tap, int k) { return tap * in[x + k - RADIUS]; });
        }
        for (int fromEdge = 0; fromEdge < std::min(RADIUS, width); ++fromEdge) {
            for (const int x : {fromEdge, width - 1 - fromEdge}) {
                out[x] = convolve([&](int tap, int k) { return tap * in[MirrorIndex(x + k - RADIUS, width)]; });
            }
        }
    }
    for (int y = 0; y < size.y; ++y) {
        const int32_t* rows[COUNT];
        for (int k = 0; k < COUNT; ++k) rows[k] = tmp + MirrorIndex(y + k - RADIUS, size.y) * width;
        T* const out = dst + y * width;
        for (int x = 0; x < width; ++x) {
            out[x] = static_cast<T>(finish(convolve([&](int tap, int k) { return term(tap, rows[k][x]); })));
        }
    }
}

// The 5x5 binomial filter, rounded once. No sum wraps.
template <class T>
void SmoothBinomial(const T* src, T* dst, int32_t* tmp, Point<int> size)
{
    const auto product = [](int tap, int value) { return tap * value; };
    SmoothSeparable<1, 4, 6, 4, 1>(src, dst, tmp, size, product, [](int sum) { return (sum + 128) >> 8; });
}
