// The GPU program: the null-vector maps of a frame pair, and the luma of an interpolated frame.
//
// Luma is made in blocks of 8x8 pixels that straddle the corners of the cells, so they start four pixels outside the
// frame. Each of the four cells around a block predicts it along its own vectors; these candidates are merged by
// position and then moved toward a plain crossfade by the fallback weight.
//
// The input planes have a border of a cell, the per-cell maps one of an entry. Offsets and pitches are in bytes,
// weights in 256ths. No buffer needs more than its elements' alignment.

#define CELL 8

// A buffer as its three kernel arguments, those passed on, and the address of one of its rows.
#define PLANE(name) global uchar *name, int name##Offset, int name##Pitch
#define PASS(name) name, name##Offset, name##Pitch
#define ROW(type, name, y) ((global type*)(name + name##Offset + (y)*name##Pitch))

#define INLINE static inline __attribute__((always_inline))

// A block's row at any address. Some drivers take vload8 and vstore8 apart element by element.
typedef short8 __attribute__((aligned(2))) SampleRow;
typedef uchar8 __attribute__((aligned(1))) PixelRow;
typedef uint __attribute__((aligned(1))) ChromaRow;

INLINE short8 LoadPixels(global const uchar* first)
{
    return convert_short8(*(global const PixelRow*)first);
}

// Rows are worked on two at a time, as the halves of a short16.
INLINE short16 LoadPixelPair(global const uchar* first, int toSecond)
{
    return convert_short16((uchar16)(*(global const PixelRow*)first, *(global const PixelRow*)(first + toSecond)));
}

// Of pixels, by a weight of 0 to 256. The sum is below 65536, so it may pass through 16 bits.
INLINE short16 Blend(short16 from, short16 to, short16 weight)
{
    return as_short16(((as_ushort16(from) << 8) + as_ushort16(to - from) * as_ushort16(weight) + (ushort)128) >> 8);
}

INLINE short16 LerpSixteenths(short16 from, short16 to, short16 fraction)
{
    return from + (((to - from) * fraction + (short)8) >> 4);
}

// The null-vector maps; one work-item for each cell.

INLINE int Sum(short8 values)
{
    const int4 halves = convert_int4(values.lo + values.hi);
    return halves.x + halves.y + halves.z + halves.w;
}

INLINE short8 LoadChromaRows(global const uchar* first, int pitch)
{
    return convert_short8(
        as_uchar8((uint2)(*(global const ChromaRow*)first, *(global const ChromaRow*)(first + pitch))));
}

// These two give a cell's SAD and the size of its mean difference.
INLINE int2 CompareLuma(global const uchar* a, global const uchar* b, int pitch)
{
    short8 absolute = 0;
    short8 plain = 0;
    for (int y = 0; y < CELL; ++y) {
        const short8 difference = LoadPixels(a + y * pitch) - LoadPixels(b + y * pitch);
        absolute += max(difference, -difference);
        plain += difference;
    }
    return (int2)(Sum(absolute), abs(Sum(plain)) / (CELL * CELL));
}

INLINE int2 CompareChroma(global const uchar* a, global const uchar* b, int pitch)
{
    const short8 upper = LoadChromaRows(a, pitch) - LoadChromaRows(b, pitch);
    const short8 lower = LoadChromaRows(a + 2 * pitch, pitch) - LoadChromaRows(b + 2 * pitch, pitch);
    return (int2)(Sum(max(upper, -upper) + max(lower, -lower)), abs(Sum(upper + lower)) / (CELL * CELL / 4));
}

#define FRAME(name) global const uchar *name##Y, global const uchar *name##U, global const uchar *name##V

INLINE void CompareCell(FRAME(a), FRAME(b), int width, global ushort* sadSum, global ushort* nullSad)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    const int inLuma = CELL * (y * width + x);
    const int inChroma = CELL / 2 * (y * width / 2 + x);
    const int2 luma = CompareLuma(aY + inLuma, bY + inLuma, width);
    const int2 chroma =
        CompareChroma(aU + inChroma, bU + inChroma, width / 2) + CompareChroma(aV + inChroma, bV + inChroma, width / 2);
    nullSad[y * (width / CELL) + x] = 2 * luma.x + 4 * chroma.x;
    sadSum[y * (width / CELL) + x] = 4 * luma.y + 2 * chroma.y;
}

kernel void computeNullSadNew(FRAME(a), FRAME(b), int width, int height, global ushort* sadSum, global ushort* nullSad)
{
    CompareCell(aY, aU, aV, bY, bU, bV, width, sadSum, nullSad);
}

kernel void computeOutDoorSadSumAndNullSad(FRAME(a), FRAME(b), global ushort* sadSum, global ushort* nullSad, int width,
                                           int height)
{
    CompareCell(aY, aU, aV, bY, bU, bV, width, sadSum, nullSad);
}

// The candidates. A cell's vectors serve the blocks on both sides of it, so a work-item takes one cell above or below a
// row of blocks and makes its candidates for two of them. That leaves the second half of the range without work.

// Two blocks side by side, moved by a vector and read from top to bottom.
typedef struct {
    global const uchar* pixels;
    int pitch;
    int toRightBlock;
    short2 fraction;
    short16 upper;
} Window;

INLINE short16 SampleAcross(const Window* window)
{
    return LerpSixteenths(LoadPixelPair(window->pixels, window->toRightBlock),
                          LoadPixelPair(window->pixels + 1, window->toRightBlock), window->fraction.x);
}

// A block that would leave the bordered plane stops at its edge.
INLINE int BlockStart(int block, int shift, int frameSize)
{
    return clamp(CELL * block + CELL / 2 + shift, 0, frameSize + CELL - 1);
}

INLINE Window OpenWindow(PLANE(frame), int2 size, int2 rightBlock, short2 v, int vectorBits)
{
    const int left = BlockStart(rightBlock.x - 1, v.x >> vectorBits, size.x);
    Window window;
    window.pixels = ROW(uchar, frame, BlockStart(rightBlock.y, v.y >> vectorBits, size.y)) + left;
    window.pitch = framePitch;
    window.toRightBlock = BlockStart(rightBlock.x, v.x >> vectorBits, size.x) - left;
    window.fraction = v & (short)15;
    window.upper = SampleAcross(&window);
    return window;
}

INLINE short16 NextRow(Window* window)
{
    const short16 upper = window->upper;
    window->pixels += window->pitch;
    window->upper = SampleAcross(window);
    return LerpSixteenths(upper, window->upper, window->fraction.y);
}

// The planes are those of the cells above left, below left, above right and below right of each block.
#define CANDIDATE_ARGUMENTS                                                                                      \
    global uchar *out0, global uchar *out1, global uchar *out2, global uchar *out3, int outOffset, int outPitch, \
        int blocksPerRow, int width, int height, PLANE(prev), PLANE(next), PLANE(vecPrev), PLANE(vecNext)
#define PASS_CANDIDATE_ARGUMENTS                                                                                     \
    out0, out1, out2, out3, outOffset, outPitch, blocksPerRow, width, height, PASS(prev), PASS(next), PASS(vecPrev), \
        PASS(vecNext)

// The two frames are blended by the cell's entry of `weights`, or by `alpha` if that is null.
INLINE void MakeCandidates(CANDIDATE_ARGUMENTS, PLANE(weights), short alpha, int vectorBits)
{
    const int2 block = (int2)(get_global_id(0) / 2, get_global_id(1));
    if (block.x > blocksPerRow) return;
    const int isBelow = get_global_id(0) % 2;
    const int2 cell = block + (int2)(0, isBelow);
    const int2 size = (int2)(width, height);
    Window fromPrev = OpenWindow(PASS(prev), size, block, vload2(cell.x, ROW(short, vecPrev, cell.y)), vectorBits);
    Window fromNext = OpenWindow(PASS(next), size, block, vload2(cell.x, ROW(short, vecNext, cell.y)), vectorBits);
    const short16 weight = weights ? ROW(short, weights, cell.y)[cell.x] : alpha;

    global uchar* asLeftCell = (isBelow ? out1 : out0) + outOffset + CELL * block.y * outPitch;
    global uchar* asRightCell = (isBelow ? out3 : out2) + outOffset + CELL * block.y * outPitch;
#pragma unroll
    for (int y = 0; y < CELL; ++y, asLeftCell += outPitch, asRightCell += outPitch) {
        const short16 rows = Blend(NextRow(&fromPrev), NextRow(&fromNext), weight);
        if (block.x > 0) ((global SampleRow*)asRightCell)[block.x - 1] = rows.lo;
        if (block.x < blocksPerRow) ((global SampleRow*)asLeftCell)[block.x] = rows.hi;
    }
}

kernel void blendCellNew(CANDIDATE_ARGUMENTS, short alpha, int vectorBits)
{
    MakeCandidates(PASS_CANDIDATE_ARGUMENTS, 0, 0, 0, alpha, vectorBits);
}

kernel void blendCellNewOut(CANDIDATE_ARGUMENTS, PLANE(weights), int vectorBits)
{
    MakeCandidates(PASS_CANDIDATE_ARGUMENTS, PASS(weights), 0, vectorBits);
}

// The crossfade; one work-item for each row of each block.
kernel void blendCellOri(PLANE(out), PLANE(prev), PLANE(next), int weight)
{
    const size_t block = get_global_id(0);
    const int y = get_global_id(1);
    const short8 from = LoadPixels(ROW(uchar, prev, y + CELL / 2) + CELL * block + CELL / 2);
    const short8 to = LoadPixels(ROW(uchar, next, y + CELL / 2) + CELL * block + CELL / 2);
    ROW(SampleRow, out, y)[block] = Blend((short16)(from, from), (short16)(to, to), (short)weight).lo;
}

// The merge; one work-item for each block.

// For rows y and y + 1 of a block.
INLINE short16 MergeByPosition(short16 aboveLeft, short16 belowLeft, short16 aboveRight, short16 belowRight, int y)
{
    const short8 across = (short8)(1, 3, 5, 7, 9, 11, 13, 15);
    const short16 down = (short16)((short8)(2 * y + 1), (short8)(2 * y + 3));
    return LerpSixteenths(LerpSixteenths(aboveLeft, aboveRight, (short16)(across, across)),
                          LerpSixteenths(belowLeft, belowRight, (short16)(across, across)), down);
}

INLINE short16 LoadRowPair(PLANE(plane), size_t block, int y)
{
    return (short16)(ROW(SampleRow, plane, y)[block], ROW(SampleRow, plane, y + 1)[block]);
}

kernel void fuzzyFinal(PLANE(out), PLANE(c0), PLANE(c1), PLANE(c2), PLANE(c3), PLANE(crossfade), PLANE(fallback))
{
    const size_t block = get_global_id(0);
    const int strip = get_global_id(1);
    const short2 above = vload2(0, ROW(short, fallback, strip) + block);
    const short2 below = vload2(0, ROW(short, fallback, strip + 1) + block);
    const bool fallsBack = (above.x | above.y | below.x | below.y) != 0;
#pragma unroll
    for (int row = 0; row < CELL; row += 2) {
        const int y = CELL * strip + row;
        short16 merged = MergeByPosition(LoadRowPair(PASS(c0), block, y), LoadRowPair(PASS(c1), block, y),
                                         LoadRowPair(PASS(c2), block, y), LoadRowPair(PASS(c3), block, y), row);
        if (fallsBack) {
            const short16 weight = MergeByPosition(above.x, below.x, above.y, below.y, row);
            merged = Blend(merged, LoadRowPair(PASS(crossfade), block, y), weight);
        }
        const uchar16 pixels = convert_uchar16(merged);
        ROW(PixelRow, out, y)[block] = pixels.lo;
        ROW(PixelRow, out, y + 1)[block] = pixels.hi;
    }
}
