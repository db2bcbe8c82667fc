#pragma once

#include <atomic>
#include <list>
#include <thread>

#include "frcAlgorithm/dag/status_machine.h"

constexpr int WORKER_THREAD_NUM = 4;

// The process-wide pool of workers that run ready nodes. Start and Stop are for the engine's thread.
class CRunningQueue {
public:
    static CRunningQueue& GetSingleton();
    ~CRunningQueue() { Stop(); }

    // -1 if the pool is running already, or if a thread cannot be created; it then stays stopped.
    int Start(int threadNum);
    // Joins the workers, each after its current node. A run in progress fails.
    void Stop();

private:
    CRunningQueue() = default;

    int ThreadLoop(int index);

    // Fetched during construction, so that at exit it is destroyed after the pool.
    CAlgoStatusMachine& mMachine = CAlgoStatusMachine::GetSingleton();
    std::atomic<bool> mExit{false};
    std::atomic<int> mIdleCnt{0};
    int mThreadNum = 0;
    std::list<std::thread> mThreads;
};
