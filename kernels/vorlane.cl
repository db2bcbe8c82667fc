// The GPU program: the null-vector maps of a frame pair, and the luma of an interpolated frame.
//
// Luma is made in blocks of 8x8 pixels that straddle the corners of the cells, so they start four pixels outside the
// frame. Each of the four cells around a block predicts it along its own vectors; these candidates are merged by
// position and then moved toward a plain crossfade by the fallback weight. Candidates are whole pixels, so each is
// kept in a byte, and the merge reads half as much as it would of 16-bit samples.
//
// The input planes have a border of a cell, the per-cell maps one of an entry. Offsets and pitches are in bytes,
// weights in 256ths. No buffer needs more than its elements' alignment.

#define CELL 8

// A buffer as its three kernel arguments, those passed on, and the address of one of its rows.
#define PLANE(name) global uchar *name, int name##Offset, int name##Pitch
#define PASS(name) name, name##Offset, name##Pitch
#define ROW(type, name, y) ((global type*)(name + name##Offset + (y)*name##Pitch))

#define INLINE static inline __attribute__((always_inline))

// A CPU cannot follow as many rows at once as a block has, so it is told which cache lines come next. The address
// need not be valid.
#if defined(__x86_64__) || defined(__aarch64__)
#define PREFETCH(address) __builtin_prefetch(address, 0, 2)
#else
#define PREFETCH(address)
#endif
#define CACHE_LINE 64

// A line about to be written is asked for as such, so that the stores need not wait to take it from the CPUs that
// read it last. For x86-64 the compiler turns the builtin into a prefetch for reading, so the instruction is named.
#if defined(__x86_64__)
#define PREFETCH_TO_WRITE(address) __asm__ volatile("prefetchw (%0)" ::"r"(address))
#elif defined(__aarch64__)
#define PREFETCH_TO_WRITE(address) __builtin_prefetch(address, 1, 2)
#else
#define PREFETCH_TO_WRITE(address)
#endif

// A block's row at any address. Some drivers take vload8 and vstore8 apart element by element.
typedef short8 __attribute__((aligned(2))) SampleRow;
typedef uchar8 __attribute__((aligned(1))) PixelRow;
typedef uchar16 __attribute__((aligned(1))) PixelRowPair;
typedef uint __attribute__((aligned(1))) ChromaRow;

INLINE short8 LoadPixels(global const uchar* first)
{
    return convert_short8(*(global const PixelRow*)first);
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
    PREFETCH(aY + CELL * (y + 1) * width + CACHE_LINE * x);
    PREFETCH(bY + CELL * (y + 1) * width + CACHE_LINE * x);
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

// The candidates. A cell's vectors serve the blocks on both sides of it, so a work-item takes the cell above and the
// cell below a place between two blocks and makes all four of their candidates. The first quarter of the range is
// therefore enough.

// One row of those four candidates, two pixels to a lane in 16 bits each: for the cell above its left and right
// block, then the same for the cell below.
typedef uint16 FourRows;

// By a weight in 2^bits-ths, pixel by pixel in 16 bits, which no sum exceeds. Below 8 bits the step from `from`
// toward `to` fits a signed lane, and takes one product instead of two.
INLINE ushort16 MixPixels(ushort16 from, ushort16 to, ushort16 weight, int bits)
{
    if (bits < 8) {
        const short16 step = (as_short16(to - from) * as_short16(weight) + (short)(1 << (bits - 1))) >> (short)bits;
        return from + as_ushort16(step);
    }
    return (from * ((ushort)(1 << bits) - weight) + to * weight + (ushort)(1 << (bits - 1))) >> (ushort)bits;
}

INLINE FourRows Mix(FourRows from, FourRows to, uint16 weight, int bits)
{
    const uint16 perPixel = weight * 0x10001u;
    return (FourRows)(as_uint8(MixPixels(as_ushort16(from.lo), as_ushort16(to.lo), as_ushort16(perPixel.lo), bits)),
                      as_uint8(MixPixels(as_ushort16(from.hi), as_ushort16(to.hi), as_ushort16(perPixel.hi), bits)));
}

INLINE uint16 ForEachCell(int2 values)
{
    return (uint16)((uint8)values.s0, (uint8)values.s1);
}

// Where those blocks lie in a frame when moved by their cells' vectors. It is read from top to bottom.
typedef struct {
    global const uchar* pixels[2];
    int pitch;
    int2 toRightBlock;
    int4 fractions;  // of the vectors, x and y of the cell above and then of the cell below
    FourRows upper;
} Window;

// A block that would leave the bordered plane stops at its edge.
INLINE int2 BlockStart(int block, int2 shift, int frameSize)
{
    return clamp(CELL * block + CELL / 2 + shift, (int2)0, (int2)(frameSize + CELL - 1));
}

INLINE Window OpenWindow(PLANE(frame), PLANE(vectors), int2 size, int2 rightBlock, int vectorBits)
{
    const int4 v = convert_int4((short4)(ROW(short2, vectors, rightBlock.y)[rightBlock.x],
                                         ROW(short2, vectors, rightBlock.y + 1)[rightBlock.x]));
    const int2 left = BlockStart(rightBlock.x - 1, v.even >> vectorBits, size.x);
    const int2 top = BlockStart(rightBlock.y, v.odd >> vectorBits, size.y);
    Window window;
    window.pixels[0] = ROW(uchar, frame, top.s0) + left.s0;
    window.pixels[1] = ROW(uchar, frame, top.s1) + left.s1;
    window.pitch = framePitch;
    window.toRightBlock = BlockStart(rightBlock.x, v.even >> vectorBits, size.x) - left;
    window.fractions = v & 15;
    return window;
}

// Away from the plane's edges the two blocks adjoin, and one load takes both.
INLINE uint8 LoadBlocks(global const uchar* left, int toRight, bool adjoin)
{
    const uchar16 pixels = adjoin ? *(global const PixelRowPair*)left
                                  : (uchar16)(*(global const PixelRow*)left, *(global const PixelRow*)(left + toRight));
    return as_uint8(convert_ushort16(pixels));
}

INLINE FourRows LoadWindowRow(const Window* window, int x, bool adjoin)
{
    return (uint16)(LoadBlocks(window->pixels[0] + x, window->toRightBlock.s0, adjoin),
                    LoadBlocks(window->pixels[1] + x, window->toRightBlock.s1, adjoin));
}

// The first call only fills `upper`, unless `wholeDown` says that the rows are taken as they are.
INLINE FourRows NextRow(Window* window, bool adjoin, bool isFirst, bool wholeAcross, bool wholeDown)
{
    const FourRows lower = wholeAcross ? LoadWindowRow(window, 0, adjoin)
                                       : Mix(LoadWindowRow(window, 0, adjoin), LoadWindowRow(window, 1, adjoin),
                                             ForEachCell(window->fractions.even), 4);
    const FourRows row =
        isFirst || wholeDown ? lower : Mix(window->upper, lower, ForEachCell(window->fractions.odd), 4);
    window->upper = lower;
    window->pixels[0] += window->pitch;
    window->pixels[1] += window->pitch;
    return row;
}

// Sixteen candidate pixels of 16 bits, two to a lane, none above 255.
INLINE uchar16 ToPixels(uint8 samples)
{
    return convert_uchar16(as_ushort16(samples));
}

// Where the right block starts in each candidate plane, and which of the two blocks exist.
typedef struct {
    global uchar* planes[4];
    size_t start;
    int pitch;
    bool hasLeft;
    bool hasRight;
} Destination;

INLINE void BlendWindows(Window fromPrev, Window fromNext, uint16 weight, const Destination* to, bool adjoin,
                         bool wholeAcross, bool wholeDown)
{
    if (!wholeDown) {
        NextRow(&fromPrev, adjoin, true, wholeAcross, false);
        NextRow(&fromNext, adjoin, true, wholeAcross, false);
    }
#pragma unroll
    for (int y = 0; y < CELL; ++y) {
        const FourRows rows = Mix(NextRow(&fromPrev, adjoin, false, wholeAcross, wholeDown),
                                  NextRow(&fromNext, adjoin, false, wholeAcross, wholeDown), weight, 8);
        const size_t at = to->start + y * to->pitch;
        const uchar16 above = ToPixels(rows.lo);
        const uchar16 below = ToPixels(rows.hi);
        if (adjoin || to->hasLeft) {
            ((global PixelRow*)(to->planes[2] + at))[-1] = above.lo;
            ((global PixelRow*)(to->planes[3] + at))[-1] = below.lo;
        }
        if (adjoin || to->hasRight) {
            *(global PixelRow*)(to->planes[0] + at) = above.hi;
            *(global PixelRow*)(to->planes[1] + at) = below.hi;
        }
    }
}

// Each case has its own copy of the loop. Where all vectors move by whole pixels along an axis, the mixes along it
// would give the rows back, and are left out.
INLINE void BlendByFractions(Window fromPrev, Window fromNext, uint16 weight, const Destination* to, bool adjoin)
{
    const int4 fractions = fromPrev.fractions | fromNext.fractions;
    const bool wholeAcross = (fractions.s0 | fractions.s2) == 0;
    const bool wholeDown = (fractions.s1 | fractions.s3) == 0;
    if (wholeAcross && wholeDown) {
        BlendWindows(fromPrev, fromNext, weight, to, adjoin, true, true);
    } else if (wholeAcross) {
        BlendWindows(fromPrev, fromNext, weight, to, adjoin, true, false);
    } else if (wholeDown) {
        BlendWindows(fromPrev, fromNext, weight, to, adjoin, false, true);
    } else {
        BlendWindows(fromPrev, fromNext, weight, to, adjoin, false, false);
    }
}

// The planes are those of the cells above left, below left, above right and below right of each block.
#define CANDIDATE_ARGUMENTS                                                                                      \
    global uchar *out0, global uchar *out1, global uchar *out2, global uchar *out3, int outOffset, int outPitch, \
        int blocksPerRow, int width, int height, PLANE(prev), PLANE(next), PLANE(vecPrev), PLANE(vecNext)
#define PASS_CANDIDATE_ARGUMENTS                                                                                     \
    out0, out1, out2, out3, outOffset, outPitch, blocksPerRow, width, height, PASS(prev), PASS(next), PASS(vecPrev), \
        PASS(vecNext)

// The two frames are blended by each cell's entry of `weights`, or by `alpha` if that is null.
INLINE void MakeCandidates(CANDIDATE_ARGUMENTS, PLANE(weights), short alpha, int vectorBits)
{
    const int2 block = (int2)(get_global_id(0), get_global_id(1));
    if (block.x > blocksPerRow) return;
    const Window fromPrev = OpenWindow(PASS(prev), PASS(vecPrev), (int2)(width, height), block, vectorBits);
    const Window fromNext = OpenWindow(PASS(next), PASS(vecNext), (int2)(width, height), block, vectorBits);
    const int2 weight = weights
                            ? (int2)(ROW(short, weights, block.y)[block.x], ROW(short, weights, block.y + 1)[block.x])
                            : (int2)alpha;
    const size_t strip = outOffset + CELL * block.y * outPitch;
    const Destination to = {
        {out0, out1, out2, out3}, strip + CELL * block.x, outPitch, block.x > 0, block.x < blocksPerRow};

    // Between them, the work-items of a row ask for all that the next row of blocks reads and writes, and for the
    // lines that their own row stores to two lines on.
    PREFETCH(fromPrev.pixels[0] + (CELL + 1 + (block.x & (CELL - 1))) * prevPitch);
    PREFETCH(fromNext.pixels[0] + (CELL + 1 + (block.x & (CELL - 1))) * nextPitch);
    const size_t ahead = to.start + (block.x & (CELL - 1)) * outPitch + 2 * CACHE_LINE;
#pragma unroll
    for (int i = 0; i < 4; ++i) {
        PREFETCH(to.planes[i] + strip + CELL * outPitch + CACHE_LINE * block.x);
        PREFETCH_TO_WRITE(to.planes[i] + ahead);
    }

    // The places at the ends of a row have one block only, and take the copies that do not count on adjoining blocks,
    // so that the others store every row without asking.
    const int2 gaps = (fromPrev.toRightBlock - CELL) | (fromNext.toRightBlock - CELL);
    const bool adjoin = (gaps.s0 | gaps.s1) == 0 && to.hasLeft && to.hasRight;
    if (adjoin) {
        BlendByFractions(fromPrev, fromNext, ForEachCell(weight), &to, true);
    } else {
        BlendByFractions(fromPrev, fromNext, ForEachCell(weight), &to, false);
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

// The merge; one work-item for each block, two rows at a time.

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

// The same of a candidate plane, which holds bytes.
INLINE short16 LoadCandidates(PLANE(plane), size_t block, int y)
{
    return convert_short16((uchar16)(ROW(PixelRow, plane, y)[block], ROW(PixelRow, plane, y + 1)[block]));
}

// Two cache lines on along a row from where a block starts in a plane.
INLINE global const uchar* TwoLinesOn(PLANE(plane), size_t blockBytes, int y)
{
    return ROW(uchar, plane, y) + blockBytes + 2 * CACHE_LINE;
}

kernel void fuzzyFinal(PLANE(out), PLANE(c0), PLANE(c1), PLANE(c2), PLANE(c3), PLANE(crossfade), PLANE(fallback))
{
    const size_t block = get_global_id(0);
    const int strip = get_global_id(1);
    const short2 above = vload2(0, ROW(short, fallback, strip) + block);
    const short2 below = vload2(0, ROW(short, fallback, strip + 1) + block);
    const bool fallsBack = (above.x | above.y | below.x | below.y) != 0;

    // The candidates were mostly written by other CPUs. Between them, the work-items of a row ask for the lines that
    // it reads and writes two lines on, each for one row.
    const int ahead = CELL * strip + (block & (CELL - 1));
    PREFETCH(TwoLinesOn(PASS(c0), CELL * block, ahead));
    PREFETCH(TwoLinesOn(PASS(c1), CELL * block, ahead));
    PREFETCH(TwoLinesOn(PASS(c2), CELL * block, ahead));
    PREFETCH(TwoLinesOn(PASS(c3), CELL * block, ahead));
    PREFETCH_TO_WRITE(TwoLinesOn(PASS(out), CELL * block, ahead));
    if (fallsBack) PREFETCH(TwoLinesOn(PASS(crossfade), sizeof(SampleRow) * block, ahead));
#pragma unroll
    for (int row = 0; row < CELL; row += 2) {
        const int y = CELL * strip + row;
        short16 merged = MergeByPosition(LoadCandidates(PASS(c0), block, y), LoadCandidates(PASS(c1), block, y),
                                         LoadCandidates(PASS(c2), block, y), LoadCandidates(PASS(c3), block, y), row);
        if (fallsBack) {
            const short16 weight = MergeByPosition(above.x, below.x, above.y, below.y, row);
            merged = Blend(merged, LoadRowPair(PASS(crossfade), block, y), weight);
        }
        const uchar16 pixels = convert_uchar16(merged);
        ROW(PixelRow, out, y)[block] = pixels.lo;
        ROW(PixelRow, out, y + 1)[block] = pixels.hi;
    }
}
