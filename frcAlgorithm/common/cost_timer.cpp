#include "frcAlgorithm/common/cost_timer.h"

#include <cmath>
#include <cstdio>

#define COST_LINE "[QK_VORLANE]===[ %-40.40s ]=== cost: %10.3lf ms\n"

float MillisecondsBetween(const timeval& from, const timeval& to)
{
    const auto wholeSeconds = static_cast<float>(static_cast<int64_t>(to.tv_sec - from.tv_sec) * 1000);
    return std::fma(static_cast<float>(to.tv_usec - from.tv_usec), 0.001f, wholeSeconds);
}

void PrintCost(const char* label, float milliseconds)
{
    printf(COST_LINE, label, milliseconds);
}

void LogAndPrintCost(const char* label, float milliseconds, Caller caller)
{
    FRC_LOG_FOR(caller, LEVEL_INFO, COST_LINE, label, milliseconds);
    PrintCost(label, milliseconds);
}
