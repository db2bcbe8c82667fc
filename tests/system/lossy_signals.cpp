#include "tests/system/lossy_signals.h"

#include <dlfcn.h>
#include <pthread.h>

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

// How many threads wait on each condition variable. The process has a few dozen of them. The library's threads wait
// without a time-out, so only those waits are counted.
class Waiters {
public:
    // The number of threads that wait on `cond` after `change` of them has begun or ended waiting.
    int Add(const pthread_cond_t* cond, int change)
    {
        const std::lock_guard lock(mMutex);
        for (Entry& entry : mEntries) {
            if (entry.cond == cond || !entry.cond) {
                entry.cond = cond;
                return entry.count += change;
            }
        }
        return 0;
    }

private:
    struct Entry {
        const pthread_cond_t* cond;
        int count;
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

}  // namespace

// Exported, because it is the C++ library that calls these.
extern "C" __attribute__((visibility("default"))) int pthread_cond_signal(pthread_cond_t* cond) noexcept
{
    const int every = g_signals.loseEvery;
    if (every > 0 && IsFromThisProgram(__builtin_return_address(0))) {
        ++g_signals.sent;
        static std::atomic<int> crowded{0};  // signals sent while two or more threads wait
        if (g_waiters.Add(cond, 0) >= 2 && ++crowded % every == 0) {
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
