/*
 * Formats a log line and hands it to the installed sink, or to standard error if there is none.
 * Without a sink the priority is tested before any formatting, so a hidden line returns 0 at once.
 */
#include "platform/system_log.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/desktop/log_sink.h"

namespace platform {
namespace {

std::atomic<LogSink> g_sink{nullptr};

bool IsShown(int priority)
{
    if (priority >= PRIORITY_WARN) return true;
    const char* level = secure_getenv("VORLANE_LOG");
    return priority == PRIORITY_INFO && level && strcmp(level, "info") == 0;
}

void WriteToStandardError(int priority, const char* tag, const char* text)
{
    static constexpr const char* NAMES[] = {"DEBUG", "INFO", "WARN", "ERROR", "FATAL"};
    // Priorities outside the known range take the nearest name, which keeps the index inside
    // NAMES.
    const char* name = NAMES[std::clamp<int>(priority, PRIORITY_DEBUG, PRIORITY_FATAL) - PRIORITY_DEBUG];
    const bool endsLine = *text != '\0' && text[strlen(text) - 1] == '\n';
    fprintf(stderr, "%s %s: %s%s", tag, name, text, endsLine ? "" : "\n");
}

// Drops the mark behind a '%', which vsnprintf would not understand: "%{public}s" becomes "%s".
template <size_t SIZE>
void RemovePrivacyMarks(const char* format, char (&plain)[SIZE])
{
    constexpr std::string_view MARK = "{public}";
    size_t length = 0;
    while (*format != '\0' && length + 1 < SIZE) {
        plain[length++] = *format++;
        if (format[-1] == '%' && strncmp(format, MARK.data(), MARK.size()) == 0) format += MARK.size();
    }
    plain[length] = '\0';
}

}  // namespace

void SetLogSink(LogSink sink)
{
    g_sink = sink;
}

}  // namespace platform

int OH_LOG_Print(int /*type*/, int priority, unsigned /*domain*/, const char* tag, const char* format, ...)
{
    // Loaded once, so that a SetLogSink on another thread cannot change it between the test and
    // the call.
    const platform::LogSink sink = platform::g_sink;
    if (!sink && !platform::IsShown(priority)) return 0;

    char plainFormat[256];
    char text[2048];
    platform::RemovePrivacyMarks(format, plainFormat);
    va_list args;
    va_start(args, format);
    const int length = vsnprintf(text, sizeof text, plainFormat, args);
    va_end(args);
    // Text is cut to 2047 characters, but `length` is that of the uncut text.
    if (length >= 0) (sink ? sink : platform::WriteToStandardError)(priority, tag, text);
    return length;
}
