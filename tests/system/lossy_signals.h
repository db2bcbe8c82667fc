// Stands in front of the C library's condition variables, as one that loses signals: one with a known fault, for which
// a signal sent while two or more threads wait may wake none of them, or one that loses a single signal anywhere.
// Only the signals that the program itself sends are lost, which are the library's; those of the OpenCL driver's
// threads all arrive.
#pragma once

#include <atomic>

struct LossySignals {
    // Whether every signal sent while two or more threads wait is lost.
    std::atomic<bool> loseCrowded{false};
    // Of the wake-ups that the library's own threads send each other, the nth alone is lost; 0 loses none. A wake-up
    // is a signal sent by a thread other than the host's, the process's first, while another such thread waits.
    std::atomic<int> loseNth{0};

    // The program's signals, counted while either is set, and of them the wake-ups between the library's threads.
    std::atomic<int> sent{0};
    std::atomic<int> wakeUps{0};
    std::atomic<int> lost{0};
};

extern LossySignals g_signals;
