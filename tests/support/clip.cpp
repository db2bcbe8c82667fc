/*
 * Builds repeatable test pictures out of hashed integers. Scramble supplies the random values,
 * Hills smooths them over a lattice, Texture blends three such scales into one cached tile, and
 * Clip::Frame samples that tile at shifted positions to make motion. Checksum condenses a result
 * to one number.
 */
#include "tests/support/clip.h"

#include <algorithm>

namespace {

// Must stay a power of two: Texture wraps with a mask, which also takes -1 to 1023.
constexpr int PERIOD = 1024;

// Random values on a lattice of 2^bits pixels, with straight slopes in between.
int Hills(int x, int y, int bits)
{
    const int span = 1 << bits;
    int sum = 0;
    for (const int j : {0, 1}) {
        for (const int i : {0, 1}) {
            // The four shares add up to span * span, which the final shift divides out, so the
            // result stays within 0 to 255.
            const int share = (i ? x % span : span - x % span) * (j ? y % span : span - y % span);
            sum +=
                share * int(Scramble((x / span + i) % (PERIOD / span), (y / span + j) % (PERIOD / span), bits) & 255);
        }
    }
    return sum >> (2 * bits);
}

}  // namespace

uint32_t Scramble(uint32_t a, uint32_t b, uint32_t c)
{
    uint64_t x = (uint64_t{a} << 32 | b) + c * 0x9E3779B97F4A7C15u;
    x = (x ^ x >> 30) * 0xBF58476D1CE4E5B9u;
    x = (x ^ x >> 27) * 0x94D049BB133111EBu;
    return static_cast<uint32_t>(x >> 32);
}

uint8_t Texture(int x, int y)
{
    static const Bytes period = [] {
        Bytes samples;
        for (int v = 0; v < PERIOD; ++v) {
            for (int u = 0; u < PERIOD; ++u) {
                samples.push_back((3 * Hills(u, v, 7) + 3 * Hills(u, v, 5) + 2 * Hills(u, v, 3)) / 8);
            }
        }
        return samples;
    }();
    return period[(y & (PERIOD - 1)) * PERIOD + (x & (PERIOD - 1))];
}

Bytes Clip::Frame(int n) const
{
    Bytes frame(Area(size) * 3 / 2);
    const auto paint = [&](Point<int> corner, Point<int> extent, Point<int> shift) {
        for (int y = std::max(corner.y, 0); y < std::min(corner.y + extent.y, size.y); ++y) {
            for (int x = std::max(corner.x, 0); x < std::min(corner.x + extent.x, size.x); ++x) {
                const int error = (noise ? int(Scramble(x, y, n) % (2 * noise + 1)) - noise : 0) - n % 2 * flicker;
                frame[y * size.x + x] =
                    std::clamp(Texture(x - shift.x, y - shift.y) + error, 0, 255) & (n % 2 && flicker ? ~1 : ~0);
                if (y % 2 == 0) {
                    // Even x holds U and odd x holds V, both for the same pixel pair; V is read
                    // 500 rows further down so that the two differ.
                    frame[(size.y + y / 2) * size.x + x] = Texture((x & ~1) - shift.x + 300, y - shift.y + x % 2 * 500);
                }
            }
        }
    };
    paint({0, 0}, size, pan * n);
    for (int tile = 0; tile < tiles; ++tile) {
        // Depends on the tile and not on n, so a tile keeps its size and speed through the clip.
        const auto draw = [tile](int what, int count) { return int(Scramble(tile, what) % count); };
        const Point<int> speed{draw(0, 61) - 30, draw(1, 41) - 20};
        const Point<int> corner = Point<int>{draw(2, size.x), draw(3, size.y)} + speed * n;
        paint(corner, point(20 + draw(4, 120)), corner);
    }
    return frame;
}

uint32_t Checksum(const void* data, size_t size, uint32_t sum)
{
    for (size_t i = 0; i < size; ++i) sum = (sum ^ static_cast<const uint8_t*>(data)[i]) * 16777619u;
    return sum;
}
