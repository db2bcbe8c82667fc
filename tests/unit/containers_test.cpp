/*
 * Tests the containers that hold pictures and their history, along with the clamped option value
 * and the downsampling step. Much of it concerns limits: what a refused allocation, resize or
 * index leaves behind. Where memory use matters, a counting heap shows that nothing stays
 * allocated and can make a chosen allocation fail.
 */
#include <gmock/gmock.h>

#include "frcAlgorithm/common/memory/frame.h"
#include "frcAlgorithm/common/memory/ring_buffer.h"
#include "frcAlgorithm/common/tools/option.h"
#include "frcAlgorithm/imglib/downsample.h"
#include "frcAlgorithm/imglib/matrix_ops.h"
#include "tests/support/host_heap.h"
#include "tests/support/log_capture.h"

using Size = Point<int>;

namespace {

template <class T>
void ExpectPyramidHolds(T value)
{
    PyramidMemory<T> a;
    PyramidMemory<T> b;
    // Rounded up, level 1 of 5 by 3 is 3 by 2, so (2, 1) read below is its last element. The two
    // alignments give one-byte types different pitches, which a copy of the block as a whole
    // wouldn't survive.
    ASSERT_TRUE(a.Realloc(2, {5, 3}, FRC_ROUND_UP, 16) && b.Realloc(2, {5, 3}, FRC_ROUND_UP, 1));
    EXPECT_TRUE(MatrixSet(a[1], value) && MatrixCopy(a[1], b[1]));
    // The levels differ in size, so the copy is refused.
    EXPECT_FALSE(MatrixCopy(a[0], b[1]));
    EXPECT_EQ(b[1].At(2, 1), value);
}

template <class... T>
void ExpectScalarsAndPointsAreHeld()
{
    ((ExpectPyramidHolds<T>(7), ExpectPyramidHolds<Point<T>>({7, 9})), ...);
}

}  // namespace

TEST(Matrix, EveryElementTypeIsFilledAndCopiedAcrossPitches)
{
    const RegisteredHeap heap;
    ExpectScalarsAndPointsAreHeld<signed char, unsigned char, short, unsigned short, int, unsigned, long long,
                                  unsigned long long, float, double>();
}

TEST(Matrix, RowsAreAlignedAndARefusalLeavesItEmpty)
{
    const RegisteredHeap heap;
    const LogCapture quiet;
    // Pitch counts elements and alignment bytes: 100 shorts take 200 bytes, rounded up to 208, or
    // 104 shorts. The last row would need 32768 * 32768 * 2 = 2^31 bytes, one more than INT_MAX.
    const struct {
        int width, height, alignBytes, pitch;
    } cases[] = {{100, 10, 16, 104}, {99, 10, 1, 99}, {9, 9, 6, 0},        {9, 9, 3, 0},         {9, 9, 0, 0},
                 {0, 5, 16, 0},      {5, -1, 16, 0},  {INT_MAX, 1, 16, 0}, {32768, 32768, 16, 0}};
    for (const auto& c : cases) {
        // Starting from a 4 by 4 block shows that a refused Realloc also gives up the memory held
        // before.
        MatrixMemory<short> matrix(4, 4, 16);
        EXPECT_EQ(matrix.Realloc(c.width, c.height, c.alignBytes), c.pitch != 0) << &c - cases;
        EXPECT_EQ(matrix.pitch, c.pitch);
        EXPECT_EQ(heap.bytesHeld != 0, c.pitch != 0);
    }
}

TEST(Matrix, ViewsStayInsideTheBlock)
{
    MatrixMemory<uint8_t> matrix(100, 20, 16);
    ASSERT_TRUE(matrix.Resize(20, 10));
    // Each dimension is held to its allocated value, so 101 is refused although the block has more
    // than 1010 bytes. The pitch of 32 shows that the earlier shape remains.
    EXPECT_FALSE(matrix.Resize(101, 10));
    EXPECT_EQ(matrix.pitch, 32);

    Matrix<uint8_t> part;
    EXPECT_TRUE(matrix.Subs(0, 0, 20, 10, part));
    // False reports that the view was clipped, but the view is still set: x moves from -5 to 0,
    // and of 100 rows the 8 from row 2 on remain, starting at byte 2 * 32 = 64.
    EXPECT_FALSE(matrix.Subs(-5, 2, 10, 100, part));
    EXPECT_THAT(part, testing::FieldsAre(matrix.data + 64, 32, 10, 8));
}

TEST(ArrayMemory, DestroysAllElementsLastFirst)
{
    // Static because a local struct can't use automatic variables of its function; hence the clear
    // below for repeated runs.
    static std::string destroyed;
    struct Element {
        ~Element() { destroyed += name; }
        char name = '?';
    };
    destroyed.clear();
    ArrayMemory<Element> array;
    ASSERT_TRUE(array.Realloc(3));
    array[0].name = 'a';
    EXPECT_TRUE(array.Resize(1));
    EXPECT_FALSE(array.Resize(4));
    // Destroys all three elements, although Resize had left one in view.
    EXPECT_FALSE(array.Realloc(-1));
    EXPECT_EQ(destroyed, "??a");
}

TEST(Pyramid, LevelSizesFollowTheRoundingMode)
{
    PyramidMemory<uint8_t> pyramid;
    // Height 720 halves to 45 at level 4, so level 5 would be 22.5 and the modes differ in that
    // rounding. With mode 7 the levels don't shrink.
    for (const auto& [mode, last] : {std::pair{0, Size{40, 23}}, {1, {40, 22}}, {2, {40, 23}}, {7, {1280, 720}}}) {
        ASSERT_TRUE(pyramid.Realloc(6, {1920, 1088}, mode));
        ASSERT_TRUE(pyramid.Resize(6, {1280, 720}));
        EXPECT_FALSE(pyramid.Resize(7, {1280, 720}) || pyramid.Resize(6, {1921, 720}));
        EXPECT_EQ(pyramid[5].Size(), last);
        // An index outside the levels gives an empty matrix.
        EXPECT_FALSE(pyramid[6].data || pyramid[-1].data);
    }
}

TEST(Frame, PlanesAndLevelsAreAllocatedAllOrNone)
{
    RegisteredHeap heap;
    const LogCapture quiet;
    Frame frame;
    // The third level fails here, and below the second plane; each time the parts already
    // allocated must be released.
    heap.failAt = 3;
    EXPECT_FALSE(frame.pyramid.Realloc(3, {64, 64}, FRC_SIZE_ROUNDING));
    heap.failAt = heap.calls + 2;
    EXPECT_FALSE(frame.image420.Realloc({64, 64}));
    EXPECT_EQ(heap.bytesHeld, 0u);

    ASSERT_TRUE(frame.image420.Realloc({1279, 719}));
    EXPECT_EQ(frame.image420.V.Size(), (Size{640, 360}));
    // Unlike a refused Matrix resize, this one empties the planes, but the memory is kept and the
    // smaller resize still succeeds.
    EXPECT_FALSE(frame.image420.Resize({1280, 719}));
    EXPECT_EQ(frame.image420.U.data, nullptr);
    EXPECT_TRUE(frame.image420.Resize({16, 16}));
}

TEST(RingBuffer, KeepsTheNewestElements)
{
    RingBuffer<int> ring;
    // Before Realloc there are no slots, and Push has to cope with that.
    ring.Push();
    EXPECT_FALSE(ring.Head() || ring.Get(0));
    ASSERT_TRUE(ring.Realloc(5));
    for (int n = 1; n <= 7; ++n) {
        *ring.Head() = n;
        ring.Push();
        // The index equals the number of elements held, one past the oldest.
        EXPECT_EQ(ring.Get(std::min(n, 5)), nullptr);
    }
    for (int i = 0; i < 5; ++i) EXPECT_EQ(*ring.Get(i), 7 - i);
    // In a full ring the slot to be written next is the oldest element.
    EXPECT_EQ(ring.Head(), ring.Get(4));
    ring.Clear();
    EXPECT_EQ(ring.Get(0), nullptr);
}

TEST(Option, TheValueStaysInItsRange)
{
    // The arguments are minimum, maximum and default. With a minimum of 10 above the maximum of 5,
    // the minimum wins; in the next line the default of 5 is lowered to 2.
    EXPECT_EQ(NumericVar<int>(10, 5, 7).value, 10);
    EXPECT_EQ(NumericVar<int>(0, 2, 5).defaultValue, 2);
    NumericVar<Size> size({4, 4}, {32, 32}, {16, 16});
    size.Set({16, 16});
    EXPECT_FALSE(size.changed);
    size.Set({40, 1});
    EXPECT_TRUE(size.changed);
    EXPECT_EQ(size.value, (Size{32, 4}));
}

TEST(Downsample, RoundsEachPassAndRepeatsTheLastRowAndColumn)
{
    // Rows 0 8 9 0 give 6 in each column; the raised column gives 16, and 6 6 16 6 give 10. Source row 4, the
    // last, holds 200 and stands for rows 5 to 7.
    for (const int width : {3, 43, 64}) {
        MatrixMemory<uint8_t> source(width, 5, 1);
        MatrixMemory<uint8_t> reduced((width + 3) / 4, 2, 1);
        const uint8_t rows[] = {0, 8, 9, 0, 200};
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < width; ++x) source.At(x, y) = rows[y] + (x % 4 == 2 && y < 4 ? 10 : 0);
        }
        Downsample2XSpaceTent().Process(source, reduced, nullptr, nullptr);
        for (int x = 0; x < reduced.width; ++x) {
            // If the width leaves the last group without its fourth column, the raised third one
            // is repeated: 6 6 16 16 gives 11. Width 43 does so at x = 10, and 64 never does.
            EXPECT_EQ(reduced.At(x, 0), 4 * x + 3 < width ? 10 : 11) << width << " " << x;
            EXPECT_EQ(reduced.At(x, 1), 200);
        }
    }
}
