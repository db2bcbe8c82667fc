// Cost lines: the wall-clock time of a step, printed to standard output under the step's label.
#pragma once

#include <sys/time.h>

#include "frcAlgorithm/common/log.h"

float MillisecondsBetween(const timeval& from, const timeval& to);

class Stopwatch {
public:
    Stopwatch() { gettimeofday(&mStart, nullptr); }

    float Milliseconds() const { return MillisecondsBetween(mStart, Stopwatch().mStart); }

    // The time so far; the watch starts again.
    float Lap()
    {
        const timeval start = mStart;
        *this = {};
        return MillisecondsBetween(start, mStart);
    }

private:
    timeval mStart;
};

void PrintCost(const char* label, float milliseconds);
void LogAndPrintCost(const char* label, float milliseconds, Caller caller = {});

// Prints the cost of its scope.
class CostTimer {
public:
    explicit CostTimer(const char* label) : mLabel(label) {}
    ~CostTimer() { PrintCost(mLabel, mWatch.Milliseconds()); }

private:
    const char* mLabel;
    Stopwatch mWatch;
};
