// The phone's system log. The device supplies it; desktop/ has a stand-in.
#pragma once

namespace platform {

constexpr int LOG_TYPE_CORE = 3;
enum LogPriority { PRIORITY_DEBUG = 3, PRIORITY_INFO, PRIORITY_WARN, PRIORITY_ERROR, PRIORITY_FATAL };

}  // namespace platform

// `format` is printf's, with "{public}" after the '%' of each value that may be shown. Thread-safe.
extern "C" int OH_LOG_Print(int type, int priority, unsigned domain, const char* tag, const char* format, ...);
