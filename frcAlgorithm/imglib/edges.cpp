/*
 * Measures how much two planes differ in their number of edge samples. Each plane goes through a
 * Sobel filter, its magnitudes are thresholded to ones and zeros, and the ones are added up. Only
 * the totals are compared, so edges that move without changing in number give 0. Failures travel
 * as negative values in the same int as the counts.
 */
#include "frcAlgorithm/imglib/edges.h"

#include <cstdlib>
#include <numeric>

#include "frcAlgorithm/imglib/borders.h"

namespace {

constexpr uint32_t EDGE_MAGNITUDE = 200;
// The zeros around the plane create false edges at its rim: a flat level of 100 gives 4 * 100 =
// 400 in the first column, above the threshold. The margin keeps them out of the count.
constexpr int EDGE_MARGIN = 3;

int PadZeroBorder(const uint32_t* in, Point<int> size, uint32_t* out, Point<int> border)
{
    return CopyWithBorder<Border::ZERO>(TightView(in, size), out, border);
}

// Across the sample at `centre`, from one step back to one step on, smoothed along the other axis.
int Gradient(const uint32_t* centre, int across, int along)
{
    // Converted to int, because the difference of two sums may be negative and would wrap if
    // unsigned.
    const auto smooth = [along](const uint32_t* p) { return static_cast<int>(p[-along] + 2 * p[0] + p[along]); };
    return std::abs(smooth(centre + across) - smooth(centre - across));
}

// 1 for an edge, else 0. `edges` lacks the margin.
void EdgeMap(const Matrix<uint32_t>& magnitudes, const Matrix<uint32_t>& edges)
{
    for (int y = 0; y < edges.height; ++y) {
        const uint32_t* const row = &magnitudes.At(EDGE_MARGIN, y + EDGE_MARGIN);
        std::transform(row, row + edges.width, edges.Row(y), [](uint32_t value) { return value > EDGE_MAGNITUDE; });
    }
}

// Or a negative result code.
int CountEdges(const uint32_t* plane, Point<int> size)
{
    constexpr const char* TAG = "ComputeEdge";
    // A negative border shrinks the plane: 10x8 becomes 4x2.
    const Point<int> inner = Bordered(size, -EDGE_MARGIN);
    const auto magnitudes = AllocateBlock<uint32_t>(Area(size), TAG, TAG);
    const auto edges = AllocateBlock<uint32_t>(Area(inner), TAG, TAG);
    if (!magnitudes || !edges) return FRC_ERR_MEMORY;
    if (const int failure = SobelOperator(plane, size.x, size.y, magnitudes.get())) return failure;
    EdgeMap(TightView(magnitudes.get(), size), TightView(edges.get(), inner));
    return static_cast<int>(std::accumulate(edges.get(), edges.get() + Area(inner), 0u));
}

}  // namespace

int SobelOperator(const uint32_t* in, int w, int h, uint32_t* out)
{
    const Point<int> size{w, h};
    const auto storage = AllocateBlock<uint32_t>(Area(Bordered(size, 1)), __func__, __func__);
    if (!storage || PadZeroBorder(in, size, storage.get(), point(1)) != 0) return FRC_ERR_MEMORY;
    const Matrix<uint32_t> padded = InteriorView(storage.get(), size, 1);
    for (int y = 0; y < h; ++y, out += w) {
        const uint32_t* const row = padded.Row(y);
        // Swapping the two strides turns the horizontal gradient into the vertical one.
        for (int x = 0; x < w; ++x) out[x] = Gradient(row + x, 1, padded.pitch) + Gradient(row + x, padded.pitch, 1);
    }
    return FRC_OK;
}

int ComputeEdge(const uint32_t* a, const uint32_t* b, int w, int h)
{
    const int countA = CountEdges(a, {w, h});
    // A failure must leave here, or its code would be subtracted as if it were a count.
    if (countA < 0) return countA;
    const int countB = CountEdges(b, {w, h});
    return countB < 0 ? countB : std::abs(countB - countA);
}
