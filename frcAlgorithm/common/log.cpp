/*
 * Formats each line into a stack buffer and hands it to the system log under the priority that its
 * level selects.
 */
#include "frcAlgorithm/common/log.h"

#include <iterator>

#include "libc_quell/src/bounded.h"
#include "platform/system_log.h"

void OhosLogPrint(unsigned level, const char* tag, const char* fmt, ...)
{
    using namespace platform;
    constexpr unsigned DOMAIN_ID = 0xD002BA9;
    // Indexed by LogLevel, so the order must match that enum: level 2 gives PRIORITY_WARN.
    constexpr LogPriority PRIORITY[] = {PRIORITY_INFO, PRIORITY_DEBUG, PRIORITY_WARN, PRIORITY_ERROR, PRIORITY_FATAL};

    if (level >= std::size(PRIORITY)) {
        OH_LOG_Print(LOG_TYPE_CORE, PRIORITY_ERROR, DOMAIN_ID, tag, "OhosLogPrint fail, level %{public}u invalid",
                     level);
        return;
    }
    char text[1024] = {};  // not from the heap: running out of it must still be logged
    va_list args;
    va_start(args, fmt);
    const int length = vsnprintf_s(text, sizeof text, sizeof text - 1, fmt, args);
    va_end(args);
    // Passed as an argument, so that a percent sign in the finished text is not read as a format.
    if (length > 0) OH_LOG_Print(LOG_TYPE_CORE, PRIORITY[level], DOMAIN_ID, tag, "%{public}s", text);
}
