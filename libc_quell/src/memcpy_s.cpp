/*
 * Copies only when one combined test finds every condition met; otherwise ExplainSkippedCopy
 * repeats the conditions singly to choose the result and, where the destination is usable, clear
 * it.
 */
#include <cstdint>
#include <cstring>

#include "libc_quell/src/bounded.h"

namespace {

bool Disjoint(const void* a, const void* b, size_t count)
{
    const auto first = reinterpret_cast<uintptr_t>(a);
    const auto second = reinterpret_cast<uintptr_t>(b);
    return (first > second ? first - second : second - first) >= count;
}

int Reset(void* dest, size_t destSize, BoundedResult reason)
{
    memset(dest, 0, destSize);
    return reason;
}

// The destination is checked first because Reset writes to it. An empty copy or one onto itself
// succeeds untouched, so only a partial overlap reaches the last line.
int ExplainSkippedCopy(void* dest, size_t destSize, const void* src, size_t count)
{
    if (const int refusal = CheckDestination(dest, destSize)) return refusal;
    if (!src) return Reset(dest, destSize, BOUNDED_BAD_STRING);
    if (count > destSize) return Reset(dest, destSize, BOUNDED_NO_ROOM);
    if (count == 0 || dest == src) return BOUNDED_OK;
    return Reset(dest, destSize, BOUNDED_OVERLAP);
}

}  // namespace

int memcpy_s(void* dest, size_t destSize, const void* src, size_t count)
{
    if (count <= destSize && dest && src && destSize <= BOUNDED_SIZE_MAX && count > 0 && Disjoint(dest, src, count)) {
        memcpy(dest, src, count);
        return BOUNDED_OK;
    }
    return ExplainSkippedCopy(dest, destSize, src, count);
}
