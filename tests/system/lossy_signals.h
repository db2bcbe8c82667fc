// Stands in front of the C library's condition variables, as one with a known fault: a signal sent while two or
// more threads wait may wake none of them. Only the signals that the program itself sends are lost, which are the
// library's; those of the OpenCL driver's threads all arrive.
#pragma once

#include <atomic>

struct LossySignals {
    // Of the signals sent while two or more threads wait, every nth is lost: 1 loses all of them, 0 none.
    std::atomic<int> loseEvery{0};

    // The program's signals, counted while loseEvery is set.
    std::atomic<int> sent{0};
    std::atomic<int> lost{0};
};

extern LossySignals g_signals;
