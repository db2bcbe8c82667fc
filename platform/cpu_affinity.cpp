/*
 * Builds a CPU set from the mask's bits and applies it to thread 0, the caller.
 */
#include "platform/cpu_affinity.h"

#include <sched.h>

bool platform::PinCallingThread(uint32_t mask)
{
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    for (int cpu = 0; cpu < 32; ++cpu) {
        if (mask >> cpu & 1) CPU_SET(cpu, &cpus);
    }
    return sched_setaffinity(0, sizeof cpus, &cpus) == 0;
}
