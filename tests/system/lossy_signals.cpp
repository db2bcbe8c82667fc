#include "tests/system/lossy_signals.h"

#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include <array>
#include <mutex>

LossySignals g_signals;

namespace {

#define REAL(function) reinterpret_cast<decltype(&function)>(dlsym(RTLD_NEXT, #function))

// Whether the call comes from this program, which holds the library, and not from one of the libraries it loads.
// The C++ library's notify_one ends in a jump to the C library's signal, so the signal comes from notify_one's caller.
bool IsFromThisProgram(const void* caller)
{
    static const void* const program = [] {
        Dl_info info{};
        dladdr(reinterpret_cast<const void*>(&IsFromThisProgram), &info);
        return info.dli_fbase;
    }();
    Dl_info info{};
    return dladdr(caller, &info) && info.dli_fbase == program;
}

bool IsHostThread()
{
    return gettid() == getpid();
}

// How many threads wait on each condition variable, in all and besides the host's. The process has a few dozen of
// them. The library's threads wait without a time-out, so only those waits are counted.
class Waiters {
public:
    struct Count {
        int all;
        int library;
    };

    // The waiters of `cond` after the calling thread has begun (1) or ended (-1) waiting on it, or with 0 as they are.
    Count Add(const pthread_cond_t* cond, int change)
    {
        const std::lock_guard lock(mMutex);
        for (Entry& entry : mEntries) {
            if (entry.cond == cond || !entry.cond) {
                entry.cond = cond;
                entry.waiters.all += change;
                entry.waiters.library += IsHostThread() ? 0 : change;
                return entry.waiters;
            }
        }
        return {};
    }

private:
    struct Entry {
        const pthread_cond_t* cond;
        Count waiters;
    };
    std::mutex mMutex;
    std::array<Entry, 256> mEntries{};
};

Waiters g_waiters;

// Counts the waiter in while the wait lasts.
template <class Wait>
int CountedWait(pthread_cond_t* cond, Wait wait)
{
    g_waiters.Add(cond, 1);
    const int result = wait();
    g_waiters.Add(cond, -1);
    return result;
}

bool IsLost(const pthread_cond_t* cond)
{
    const Waiters::Count waiters = g_waiters.Add(cond, 0);
    if (g_signals.loseCrowded) return waiters.all >= 2;
    return !IsHostThread() && waiters.library > 0 && ++g_signals.wakeUps == g_signals.loseNth;
}

}  // namespace

// Exported, because it is the C++ library that calls these.
extern "C" __attribute__((visibility("default"))) int pthread_cond_signal(pthread_cond_t* cond) noexcept
{
    if ((g_signals.loseCrowded || g_signals.loseNth > 0) && IsFromThisProgram(__builtin_return_address(0))) {
        ++g_signals.sent;
        if (IsLost(cond)) {
            ++g_signals.lost;
            return 0;
        }
    }
    return REAL(pthread_cond_signal)(cond);
}

extern "C" __attribute__((visibility("default"))) int pthread_cond_wait(pthread_cond_t* cond, pthread_mutex_t* mutex)
{
    return CountedWait(cond, [&] { return REAL(pthread_cond_wait)(cond, mutex); });
}
