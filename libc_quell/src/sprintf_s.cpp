/*
 * Packs its variable arguments into a va_list for vsprintf_s, which checks them.
 */
#include "libc_quell/src/bounded.h"

int sprintf_s(char* dest, size_t destSize, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int length = vsprintf_s(dest, destSize, format, args);
    va_end(args);
    return length;
}
