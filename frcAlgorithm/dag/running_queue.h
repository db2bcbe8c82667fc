#pragma once

#include <atomic>
#include <list>
#include <thread>

#include "frcAlgorithm/common/never_destroyed.h"
#include "frcAlgorithm/dag/status_machine.h"

constexpr int WORKER_THREAD_NUM = 4;

// The process-wide pool of workers that run ready nodes. Start and Stop are for the engine's thread.
// The pool is never destroyed: only Stop joins the workers. A child forked from the process has none of them, and
// leaves the pool alone.
class CRunningQueue {
public:
    static CRunningQueue& GetSingleton();

    // -1 if the pool is running already, or if a thread cannot be created; it then stays stopped.
    int Start(int threadNum);
    // Joins the workers, each after its current node. A run in progress fails.
    void Stop();

private:
    friend class NeverDestroyed<CRunningQueue>;
    CRunningQueue() = default;

    int ThreadLoop(int index);

    CAlgoStatusMachine& mMachine = CAlgoStatusMachine::GetSingleton();
    std::atomic<bool> mExit{false};
    std::atomic<int> mIdleCnt{0};
    int mThreadNum = 0;
    std::list<std::thread> mThreads;
};
