#pragma once

namespace platform {

using LogSink = void (*)(int priority, const char* tag, const char* text);

// Sends lines of every priority to `sink`, on the thread that logs them. Null restores the default: standard
// error, warnings and above unless VORLANE_LOG is "info".
void SetLogSink(LogSink sink);

}  // namespace platform
