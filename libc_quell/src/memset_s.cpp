#include <cstring>

#include "libc_quell/src/bounded.h"

// Fills `count` bytes if they fit; a larger count fills the whole destination and still reports
// BOUNDED_NO_ROOM.
int memset_s(void* dest, size_t destSize, int fill, size_t count)
{
    if (destSize <= BOUNDED_SIZE_MAX && dest && count <= destSize) {
        memset(dest, fill, count);
        return BOUNDED_OK;
    }
    if (const int refusal = CheckDestination(dest, destSize)) return refusal;
    memset(dest, fill, destSize);
    return BOUNDED_NO_ROOM;
}
