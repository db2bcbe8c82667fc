/*
 * Appends one string to another after measuring both with scans bounded by the destination's size.
 * Once the destination itself is accepted, every refusal empties it.
 */
#include <cstdint>
#include <cstring>

#include "libc_quell/src/bounded.h"

namespace {

int Reset(char* dest, BoundedResult reason)
{
    dest[0] = '\0';
    return reason;
}

}  // namespace

int strcat_s(char* dest, size_t destSize, const char* src)
{
    if (const int refusal = CheckDestination(dest, destSize)) return refusal;
    if (!src) return Reset(dest, BOUNDED_BAD_STRING);

    const size_t destLen = strnlen(dest, destSize);
    const size_t srcLen = strnlen(src, destSize - destLen);
    const bool unterminated = destLen == destSize;
    const auto to = reinterpret_cast<uintptr_t>(dest);
    const auto from = reinterpret_cast<uintptr_t>(src);

    // Touching counts as overlapping, because a terminator lies behind each string.
    if ((to < from && to + destLen + srcLen >= from) || (from < to && from + srcLen >= to)) {
        return Reset(dest, unterminated && from >= to + destLen ? BOUNDED_BAD_STRING : BOUNDED_OVERLAP);
    }
    // In 8 bytes, "abc" can take "defg", as 3 + 4 = 7, but "defgh" reaches 8 and leaves no byte
    // for the terminator.
    if (destLen + srcLen >= destSize || to == from) {
        return Reset(dest, unterminated ? BOUNDED_BAD_STRING : BOUNDED_NO_ROOM);
    }
    memcpy(dest + destLen, src, srcLen + 1);
    return BOUNDED_OK;
}
