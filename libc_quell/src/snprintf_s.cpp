/*
 * Packs its variable arguments into a va_list and leaves all checks to vsnprintf_s.
 */
#include "libc_quell/src/bounded.h"

int snprintf_s(char* dest, size_t destSize, size_t count, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int length = vsnprintf_s(dest, destSize, count, format, args);
    va_end(args);
    return length;
}
