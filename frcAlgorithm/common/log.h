#pragma once

#include "vorlane.h"

enum LogLevel : unsigned { LEVEL_INFO, LEVEL_DEBUG, LEVEL_WARN, LEVEL_ERROR, LEVEL_FATAL };

// Sends one line to the system log, whole or not at all: an empty text, or one of more than 1023 characters,
// is dropped. May be called from any thread.
void OhosLogPrint(unsigned level, const char* tag, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

// Every line starts with the function and the source line that it comes from.
#define FRC_LOG_AT(level, function, line, fmt, ...) \
    OhosLogPrint(level, "QK_VORLANE", "[ %-24.24s - %-4d ] " fmt, function, line, ##__VA_ARGS__)

#define FRC_LOGI(...) FRC_LOG_AT(LEVEL_INFO, __func__, __LINE__, __VA_ARGS__)
#define FRC_LOGW(...) FRC_LOG_AT(LEVEL_WARN, __func__, __LINE__, __VA_ARGS__)
#define FRC_LOGE(...) FRC_LOG_AT(LEVEL_ERROR, __func__, __LINE__, __VA_ARGS__)

// Logs an error and yields `result`: `return FRC_FAIL(FRC_ERR_ARGUMENT, "allocator is null!\n");`
#define FRC_FAIL(result, ...) (FRC_LOGE(__VA_ARGS__), (result))

// The place that a shared routine logs for. As a default argument, `Caller caller = {}` is the calling line.
struct Caller {
    Caller(const char* name = __builtin_FUNCTION(), int number = __builtin_LINE()) : function(name), line(number) {}

    const char* function;
    int line;
};

#define FRC_LOG_FOR(caller, level, ...) FRC_LOG_AT(level, (caller).function, (caller).line, __VA_ARGS__)
#define FRC_FAIL_FOR(caller, result, ...) (FRC_LOG_FOR(caller, LEVEL_ERROR, __VA_ARGS__), (result))

// Leaves the function with FRC_ERR_STATE unless `condition` holds, and logs the condition's text.
#define FRC_CHECK(condition) FRC_CHECK_IN(__func__, condition)
#define FRC_CHECK_IN(name, condition)                                                                        \
    do {                                                                                                     \
        if (!(condition)) return FRC_FAIL_FOR(Caller(name), FRC_ERR_STATE, "%s returns error!", #condition); \
    } while (false)
