/*
 * Builds the error text in two steps, the code first and the caller's message after it.
 */
#include "frcAlgorithm/nuv/source/exception.h"

#include "libc_quell/src/bounded.h"

nuv::Exception::Exception(int errorCode, const char* fmt, ...) : code(errorCode)
{
    const int used = snprintf_s(message, sizeof message, sizeof message - 1, "Error(%d):", code);
    // For code -998 the prefix takes 12 bytes, leaving 244.
    const size_t room = sizeof message - used;
    va_list args;
    va_start(args, fmt);
    vsnprintf_s(message + used, room, room - 1, fmt, args);
    va_end(args);
}
