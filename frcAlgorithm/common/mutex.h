/*
 * Lets a scope hold a mutex for as long as its Autolock lives.
 */
#pragma once

#include <mutex>

// Not recursive.
class Mutex {
public:
    class Autolock {
    public:
        explicit Autolock(Mutex* mutex) : mLock(mutex->mMutex) {}

    private:
        std::lock_guard<std::mutex> mLock;
    };

private:
    std::mutex mMutex;
};
