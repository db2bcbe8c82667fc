#pragma once

#include <string>
#include <vector>

#include "platform/system_log.h"

// Collects the system log while it lives.
class LogCapture {
public:
    struct Line {
        int priority;
        std::string tag;
        std::string text;
    };

    LogCapture();
    ~LogCapture();

    std::vector<Line> Lines() const;
    // The texts of at least that priority, joined.
    std::string Text(int lowestPriority = platform::PRIORITY_DEBUG) const;
    std::string Complaints() const { return Text(platform::PRIORITY_WARN); }
    int Count(const std::string& part) const;
};
