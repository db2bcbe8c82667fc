#pragma once

#include <cstdarg>
#include <cstddef>

constexpr int PRINT_INVALID = -1;    // `dest` is left empty
constexpr int PRINT_TRUNCATED = -2;  // `dest` holds as much as fitted

// The engine behind the bounded formatters. `destSize` is at least 1 and counts the terminator, which is
// always written. Returns the length of the text or one of the codes above. "%n" and "%a" are invalid.
extern "C" int SecurePrintOutput(char* dest, size_t destSize, const char* format, va_list args);
