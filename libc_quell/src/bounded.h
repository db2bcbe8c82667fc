// Copies, fills and formatting that know the size of their destination and never write beyond it.
// All are stateless and may be called from any thread.
#pragma once

#include <cstdarg>
#include <cstddef>

constexpr size_t BOUNDED_SIZE_MAX = 0x7FFFFFFF;

// Results of the copy and fill routines. After the last three the destination has been reset.
enum BoundedResult {
    BOUNDED_OK = 0,
    BOUNDED_NULL_DEST = 22,
    BOUNDED_BAD_SIZE = 34,
    BOUNDED_BAD_STRING = 150,  // a null source, or a destination string without a terminator
    BOUNDED_NO_ROOM = 162,
    BOUNDED_OVERLAP = 182,
};

inline BoundedResult CheckDestination(const void* dest, size_t destSize)
{
    if (destSize == 0 || destSize > BOUNDED_SIZE_MAX) return BOUNDED_BAD_SIZE;
    return dest ? BOUNDED_OK : BOUNDED_NULL_DEST;
}

extern "C" {

// Resets by zeroing all `destSize` bytes.
int memcpy_s(void* dest, size_t destSize, const void* src, size_t count);
// Resets by filling all `destSize` bytes.
int memset_s(void* dest, size_t destSize, int fill, size_t count);
// Resets by emptying the string.
int strcat_s(char* dest, size_t destSize, const char* src);

// The formatters return the length of the text, or -1 and leave an empty string. The exception is a text
// longer than a `count` below `destSize`: its first `count` characters are kept.
int vsnprintf_s(char* dest, size_t destSize, size_t count, const char* format, va_list args);
int snprintf_s(char* dest, size_t destSize, size_t count, const char* format, ...);
int vsprintf_s(char* dest, size_t destSize, const char* format, va_list args);
int sprintf_s(char* dest, size_t destSize, const char* format, ...);
}
