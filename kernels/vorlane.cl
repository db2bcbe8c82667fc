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

static short8 LoadPixels(global const uchar* first)
{
    return convert_short8(vload8(0, first));
}

// Of pixels, by a weight of 0 to 256. The sum is below 65536, so it may pass through 16 bits.
static short8 Blend(short8 from, short8 to, short8 weight)
{
    return as_short8((ushort8)((as_ushort8(from) << 8) + as_ushort8(to - from) * as_ushort8(weight) + (ushort)128) >>
                     8);
}

static short8 LerpSixteenths(short8 from, short8 to, short8 fraction)
{
    return from + (((to - from) * fraction + (short)8) >> 4);
}

// The null-vector maps; one work-item for each cell.

static int Sum(short8 values)
{
    const int4 halves = convert_int4(values.lo + values.hi);
    return halves.x + halves.y + halves.z + halves.w;
}

static short8 LoadChromaRows(global const uchar* first, int pitch)
{
    return convert_short8((uchar8)(vload4(0, first), vload4(0, first + pitch)));
}

// These two give a cell's SAD and the size of its mean difference.
static int2 CompareLuma(global const uchar* a, global const uchar* b, int pitch)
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

static int2 CompareChroma(global const uchar* a, global const uchar* b, int pitch)
{
    const short8 upper = LoadChromaRows(a, pitch) - LoadChromaRows(b, pitch);
    const short8 lower = LoadChromaRows(a + 2 * pitch, pitch) - LoadChromaRows(b + 2 * pitch, pitch);
    return (int2)(Sum(max(upper, -upper) + max(lower, -lower)), abs(Sum(upper + lower)) / (CELL * CELL / 4));
}

#define FRAME(name) global const uchar *name##Y, global const uchar *name##U, global const uchar *name##V

static void CompareCell(FRAME(a), FRAME(b), int width, global ushort* sadSum, global ushort* nullSad)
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

// The candidates; one work-item for each candidate of each block.

// The map entry of this work-item's cell: above left, below left, above right or below right of the block's corner.
static int2 CandidateEntry()
{
    const int candidate = get_global_id(0) % 4;
    return (int2)(get_global_id(0) / 4 + candidate / 2, get_global_id(1) + candidate % 2);
}

// Moves `block` by `v`; a window that would leave the bordered plane stops at its edge.
static void SampleBlock(short8 rows[CELL], PLANE(frame), int2 size, int2 block, short2 v, int vectorBits)
{
    const int2 start = clamp(CELL * block + CELL / 2 + (convert_int2(v) >> vectorBits), (int2)0, size + (CELL - 1));
    const short2 fraction = v & (short)15;
    global const uchar* pixels = ROW(uchar, frame, start.y) + start.x;
    short8 upper = LerpSixteenths(LoadPixels(pixels), LoadPixels(pixels + 1), fraction.x);
#pragma unroll
    for (int y = 0; y < CELL; ++y) {
        pixels += framePitch;
        const short8 lower = LerpSixteenths(LoadPixels(pixels), LoadPixels(pixels + 1), fraction.x);
        rows[y] = LerpSixteenths(upper, lower, fraction.y);
        upper = lower;
    }
}

#define CANDIDATE_ARGUMENTS                                                                                      \
    global uchar *out0, global uchar *out1, global uchar *out2, global uchar *out3, int outOffset, int outPitch, \
        int blocksPerRow, int width, int height, PLANE(prev), PLANE(next), PLANE(vecPrev), PLANE(vecNext)
#define PASS_CANDIDATE_ARGUMENTS                                                                                     \
    out0, out1, out2, out3, outOffset, outPitch, blocksPerRow, width, height, PASS(prev), PASS(next), PASS(vecPrev), \
        PASS(vecNext)

static void MakeCandidate(CANDIDATE_ARGUMENTS, short weight, int vectorBits)
{
    const int candidate = get_global_id(0) % 4;
    const int2 block = (int2)(get_global_id(0) / 4, get_global_id(1));
    const int2 entry = CandidateEntry();
    const int2 size = (int2)(width, height);
    short8 fromPrev[CELL];
    short8 fromNext[CELL];
    SampleBlock(fromPrev, PASS(prev), size, block, vload2(entry.x, ROW(short, vecPrev, entry.y)), vectorBits);
    SampleBlock(fromNext, PASS(next), size, block, vload2(entry.x, ROW(short, vecNext, entry.y)), vectorBits);

    global uchar* out = candidate == 0 ? out0 : candidate == 1 ? out1 : candidate == 2 ? out2 : out3;
#pragma unroll
    for (int y = 0; y < CELL; ++y)
        vstore8(Blend(fromPrev[y], fromNext[y], weight), block.x, ROW(short, out, CELL* block.y + y));
}

kernel void blendCellNew(CANDIDATE_ARGUMENTS, short alpha, int vectorBits)
{
    MakeCandidate(PASS_CANDIDATE_ARGUMENTS, alpha, vectorBits);
}

kernel void blendCellNewOut(CANDIDATE_ARGUMENTS, PLANE(weights), int vectorBits)
{
    const int2 entry = CandidateEntry();
    MakeCandidate(PASS_CANDIDATE_ARGUMENTS, ROW(short, weights, entry.y)[entry.x], vectorBits);
}

// The crossfade; one work-item for each row of each block.
kernel void blendCellOri(PLANE(out), PLANE(prev), PLANE(next), int weight)
{
    const int block = get_global_id(0);
    const int y = get_global_id(1);
    const short8 from = LoadPixels(ROW(uchar, prev, y + CELL / 2) + CELL * block + CELL / 2);
    const short8 to = LoadPixels(ROW(uchar, next, y + CELL / 2) + CELL * block + CELL / 2);
    vstore8(Blend(from, to, (short)weight), block, ROW(short, out, y));
}

// The merge; one work-item for each block.

static short8 MergeByPosition(short8 aboveLeft, short8 belowLeft, short8 aboveRight, short8 belowRight, int row)
{
    const short8 across = (short8)(1, 3, 5, 7, 9, 11, 13, 15);
    return LerpSixteenths(LerpSixteenths(aboveLeft, aboveRight, across), LerpSixteenths(belowLeft, belowRight, across),
                          (short)(2 * row + 1));
}

kernel void fuzzyFinal(PLANE(out), PLANE(c0), PLANE(c1), PLANE(c2), PLANE(c3), PLANE(crossfade), PLANE(fallback))
{
    const int block = get_global_id(0);
    const int strip = get_global_id(1);
    const short2 above = vload2(0, ROW(short, fallback, strip) + block);
    const short2 below = vload2(0, ROW(short, fallback, strip + 1) + block);
    const bool fallsBack = (above.x | above.y | below.x | below.y) != 0;
    for (int row = 0; row < CELL; ++row) {
        const int y = CELL * strip + row;
        short8 merged = MergeByPosition(vload8(block, ROW(short, c0, y)), vload8(block, ROW(short, c1, y)),
                                        vload8(block, ROW(short, c2, y)), vload8(block, ROW(short, c3, y)), row);
        if (fallsBack) {
            const short8 weight = MergeByPosition(above.x, below.x, above.y, below.y, row);
            merged = Blend(merged, vload8(block, ROW(short, crossfade, y)), weight);
        }
        vstore8(convert_uchar8(merged), block, ROW(uchar, out, y));
    }
}
