#include "platform/gpu_threads.h"

#include <sched.h>

#include <cstdlib>

namespace platform {
namespace {

// PoCL takes these from the environment only. With the second, its thread n keeps to CPU n.
constexpr const char* THREAD_COUNT = "POCL_MAX_PTHREAD_COUNT";
constexpr const char* AFFINITY = "POCL_AFFINITY";

// With fewer CPUs there are none to set aside, and with more the driver has room enough.
bool HasExactlyTheFirstEightCpus()
{
    cpu_set_t cpus;
    if (sched_getaffinity(0, sizeof cpus, &cpus) != 0 || CPU_COUNT(&cpus) != 8) return false;
    for (int cpu = 0; cpu < 8; ++cpu) CPU_CLR(cpu, &cpus);
    return CPU_COUNT(&cpus) == 0;
}

}  // namespace

GpuThreadPlacement::GpuThreadPlacement()
    : mActive(!getenv(THREAD_COUNT) && !getenv(AFFINITY) && HasExactlyTheFirstEightCpus())
{
    if (!mActive) return;
    setenv(THREAD_COUNT, "4", 0);
    setenv(AFFINITY, "1", 0);
}

GpuThreadPlacement::~GpuThreadPlacement()
{
    if (!mActive) return;
    unsetenv(THREAD_COUNT);
    unsetenv(AFFINITY);
}

}  // namespace platform
