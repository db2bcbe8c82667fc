/*
 * Formats into the whole destination and empties it if the text is truncated, which the engine
 * alone would keep.
 */
#include "libc_quell/src/bounded.h"
#include "libc_quell/src/print_output.h"

int vsprintf_s(char* dest, size_t destSize, const char* format, va_list args)
{
    if (CheckDestination(dest, destSize) != BOUNDED_OK) return -1;
    const int length = format ? SecurePrintOutput(dest, destSize, format, args) : PRINT_INVALID;
    if (length >= 0) return length;
    dest[0] = '\0';
    return -1;
}
