/*
 * Formats at most `count` characters, handing over to vsprintf_s when the destination is the
 * tighter limit.
 */
#include "libc_quell/src/bounded.h"
#include "libc_quell/src/print_output.h"

int vsnprintf_s(char* dest, size_t destSize, size_t count, const char* format, va_list args)
{
    if (CheckDestination(dest, destSize) != BOUNDED_OK) return -1;
    if (!format || count >= BOUNDED_SIZE_MAX) {
        dest[0] = '\0';
        return -1;
    }
    if (count >= destSize) return vsprintf_s(dest, destSize, format, args);
    // The extra byte is for the terminator. Truncated text stays in place although -1 is returned.
    const int length = SecurePrintOutput(dest, count + 1, format, args);
    return length < 0 ? -1 : length;
}
