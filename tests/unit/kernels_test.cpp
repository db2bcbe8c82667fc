// The kernels on the real device. scripts/check-kernels runs these tests on one that checks every access.
#include <deque>

#include "frcAlgorithm/engineering/nd_kernel.h"
#include "tests/support/blend_model.h"
#include "tests/support/gpu_program.h"

namespace {

constexpr Size GRIDS[] = {{8, 4}, {10, 3}};

// Each test runs its kernels through Launch and compares the results with plain arithmetic on the
// host. Grids are shared with the GPU while the arguments of a launch are built, and released once
// it has finished.
struct Kernels : testing::Test {
    void SetUp() override { ASSERT_TRUE(LoadGpuProgram()); }

    // A memory object of exactly the grid's size.
    template <class T>
    PlaneArgs Share(Grid<T>& grid)
    {
        // Results are read straight from the grid after the launch, so the grid has to stay alive
        // and keep its storage until then.
        EXPECT_EQ(ShareWithGpu(grid.data(), grid.size() * sizeof(T), shared.emplace_back(), {}), FRC_OK);
        return {shared.back(), grid.extent.x * int{sizeof(T)}};
    }

    template <class T>
    cl_mem Memory(Grid<T>& grid)
    {
        return Share(grid).plane.mem;
    }

    // Waits for the kernel, and then lets go of what was shared for it.
    template <class... Args>
    void Launch(const char* name, NDRange global, NDRange local, const Args&... args)
    {
        NDKernel kernel;
        ASSERT_EQ(kernel.NDKernelSet(name, global, local), CL_SUCCESS) << name;
        EXPECT_EQ(kernel.commit(args...), CL_SUCCESS) << name;
        // Without this wait the caller could compare unfinished results, and the shared memory
        // would be let go while the kernel still uses it.
        EXPECT_EQ(WaitForGpu(), FRC_OK) << name;
        shared.clear();
    }

    // Runs the chain that makes a luma plane: one blend kernel writes four candidate planes,
    // blendCellOri a crossfade of the two frames, and fuzzyFinal builds the output from these five
    // and the fallback. The planes in between are compared too, so a failure shows which kernel
    // departs from the model.
    void CheckLuma(BlendModel& m)
    {
        using Samples = Grid<int16_t>;
        // The output has one block more than the model has cells in each direction: 8 x 4 cells
        // give 9 x 5 blocks, or 72 x 40 pixels.
        const Size blocks = m.cells + point(1);
        const Size area = blocks * 8;
        // A candidate plane holds bytes; the rows below it must stay as they are.
        constexpr uint8_t UNTOUCHED = 0xA5;
        std::vector<Plane> c(4, Plane({area.x, 2 * area.y}, UNTOUCHED));
        Samples crossfade(area, -1);
        Plane out(area);
        // The type of share is left open because the indoor kernel takes a single number there and
        // the outdoor one a whole plane.
        const auto blend = [&](const char* name, auto share) {
            Launch(name, {4 * blocks.x, blocks.y}, {64, 4}, Memory(c[0]), Memory(c[1]), Memory(c[2]), Memory(c[3]), 0,
                   area.x, blocks.x, m.size.x, m.size.y, Share(m.prev), Share(m.next), Share(m.toPrev), Share(m.toNext),
                   share, 4);
        };
        m.indoor ? blend("blendCellNew", m.alpha) : blend("blendCellNewOut", Share(m.selection));
        Launch("blendCellOri", {blocks.x, area.y}, {32, 4}, Share(crossfade), Share(m.prev), Share(m.next),
               m.phaseWeight);
        Launch("fuzzyFinal", {blocks.x, blocks.y}, {8, 8}, Share(out), Share(c[0]), Share(c[1]), Share(c[2]),
               Share(c[3]), Share(crossfade), Share(m.fallback));

        for (int d = 0; d < 4; ++d) {
            const Samples used = Samples::Of(area, [&](int x, int y) { return c[d][y * area.x + x]; });
            EXPECT_EQ(used, Samples::Of(area, [&](int x, int y) { return m.Candidate(d, x, y); })) << d;
            EXPECT_THAT(std::vector(c[d].begin() + Area(area), c[d].end()), Each(UNTOUCHED)) << d;
        }
        EXPECT_EQ(crossfade, Samples::Of(area, [&](int x, int y) { return m.Crossfade(x, y); }));
        EXPECT_EQ(out, Plane::Of(area, [&](int x, int y) { return m.Output(x, y); }));
    }

    // A deque leaves its elements in place when it grows, so a reference to an earlier one stays
    // valid while further arguments are shared.
    std::deque<CLAddr> shared;
};

// The first two cells are `first` and its opposite.
Plane NoiseWithExtremes(Size cells, int side, int seed, int first)
{
    Plane plane = Noise(cells * side, seed);
    // Runs down the columns, so the first side x side steps fill the first cell and the others the
    // cell to its right.
    for (int i = 0; i < 2 * side * side; ++i) plane.At(i / side, i % side) = i < side * side ? first : 255 - first;
    return plane;
}

// The axes along which some vectors are made to move by whole pixels.
enum WholeAlong { NEITHER, ACROSS, DOWN, BOTH };

// Those of every other column of cells, so that one launch meets windows that need the mixes and windows that do not.
void MoveByWholePixels(Field& vectors, WholeAlong axes)
{
    for (int y = 0; y < vectors.extent.y; ++y) {
        for (int x = 0; x < vectors.extent.x; x += 2) {
            MotionVector& v = vectors.At(x, y);
            // Vectors count in sixteenths of a pixel. Clearing the four low bits rounds down, 37
            // to 32 and -1 to -16.
            if (axes & ACROSS) v.x &= ~15;
            if (axes & DOWN) v.y &= ~15;
        }
    }
}

}  // namespace

// Both kernels get the same six planes and must agree with one host calculation. The SAD map adds
// up absolute differences; the sum map takes the truncated mean of the signed ones, in which
// opposite differences cancel.
TEST_F(Kernels, BothNullSadKernelsFillBothMaps)
{
    for (const Size cells : GRIDS) {
        std::vector<Plane> a, b;
        Map expectedSum(cells), expectedSad(cells);
        for (const auto& [side, sumFactor, sadFactor] : {std::tuple{8, 4, 2}, {4, 2, 4}, {4, 2, 4}}) {
            // The six planes get the seeds 0 to 5, and in the first two cells they differ by the
            // full 255, once in each direction.
            a.push_back(NoiseWithExtremes(cells, side, a.size(), 0));
            b.push_back(NoiseWithExtremes(cells, side, b.size() + 3, 255));
            for (int cell = 0; cell < Area(cells); ++cell) {
                int sum = 0;
                for (int i = 0; i < side * side; ++i) {
                    const Size at{cell % cells.x * side + i % side, cell / cells.x * side + i / side};
                    const int difference = a.back().At(at.x, at.y) - b.back().At(at.x, at.y);
                    sum += difference;
                    expectedSad[cell] += sadFactor * abs(difference);
                }
                expectedSum[cell] += sumFactor * (abs(sum) / (side * side));
            }
        }
        // The largest value a cell can reach, 255 x (2 x 64 + 4 x 16 + 4 x 16), still fits in 16
        // bits.
        ASSERT_EQ(expectedSad[0], 65280);
        const auto compare = [&](const char* name, auto... rest) {
            Launch(name, {cells.x, cells.y}, {16, 16}, Memory(a[0]), Memory(a[1]), Memory(a[2]), Memory(b[0]),
                   Memory(b[1]), Memory(b[2]), rest...);
        };
        std::vector<Map> sums(2, Map(cells)), sads(2, Map(cells));
        compare("computeNullSadNew", 8 * cells.x, 8 * cells.y, Memory(sums[0]), Memory(sads[0]));
        compare("computeOutDoorSadSumAndNullSad", Memory(sums[1]), Memory(sads[1]), 8 * cells.x, 8 * cells.y);
        EXPECT_THAT(sums, Each(expectedSum)) << cells;
        EXPECT_THAT(sads, Each(expectedSad)) << cells;
    }
}

TEST_F(Kernels, LumaFollowsThePlainArithmeticHoweverLongTheVectors)
{
    // A reach of 32767 is the limit of a 16-bit component. In sixteenths it is almost 2048 pixels,
    // far more than the 88 of the widest output here.
    const struct {
        int reach;
        bool indoor;
        int16_t alpha, phaseWeight;
        WholeAlong whole;
    } cases[] = {{40, true, 64, 26, NEITHER},  {40, false, 128, 205, NEITHER}, {500, true, 192, 230, NEITHER},
                 {500, false, 64, 0, NEITHER}, {32767, true, 256, 1, NEITHER}, {32767, false, 0, 256, NEITHER},
                 {40, false, 128, 205, BOTH},  {40, true, 64, 26, ACROSS},     {500, false, 64, 0, DOWN},
                 {500, true, 192, 230, BOTH},  {32767, false, 0, 256, ACROSS}, {32767, true, 256, 1, DOWN}};
    for (const Size cells : GRIDS) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << cells << ' ' << c.reach << ' ' << c.indoor << ' ' << c.whole);
            BlendModel model(cells, 8, c.reach);
            MoveByWholePixels(model.toPrev, c.whole);
            MoveByWholePixels(model.toNext, c.whole);
            model.indoor = c.indoor;
            model.alpha = c.alpha;
            model.phaseWeight = c.phaseWeight;
            CheckLuma(model);
        }
    }
}
