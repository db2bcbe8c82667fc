#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "frcAlgorithm/dag/algo_base.h"

// The process-wide state of the scheduler: which nodes wait, are ready or have finished, and how the run ended.
//
// Workers get nodes only between StartRun and the end of that run, which comes when no node runs and none may start:
// none is ready, or the run has failed. Both are decided under the list mutex, so neither depends on when a worker
// happens to wake.
//
// An idle worker sleeps on a condition of its own, and is woken by name: no wake-up rests on one signal reaching one
// of several sleepers, which a C library may lose. A signal that comes late only delays a node. One that a worker
// sends and that never arrives costs the pool that worker until it closes: the sender goes on taking nodes itself.
//
// Lock order: a node's mutex, mNewAlgoMutex, mListMutex. mFinishMutex is taken alone.
class CAlgoStatusMachine {
public:
    // One worker of the pool, on its own thread's stack from its first node to its last. Only its worker waits on
    // `wake`. The list of workers changes under both mutexes, and is read under either.
    struct Worker {
        const std::thread::id thread = std::this_thread::get_id();
        bool isRunningAlgo = false;  // under mListMutex: from PopReadyAlgo to EndAlgo
        std::condition_variable wake;
        bool isWoken = false;           // under mNewAlgoMutex
        Worker* nextSleeper = nullptr;  // in the queue of sleepers
        Worker* nextWorker = nullptr;
    };

    static CAlgoStatusMachine& GetSingleton();

    // For a node whose status has changed. A null node is ignored, and only a listed waiting one becomes ready.
    void MoveToWait(CAlgoBaseImpl* algo);
    void MoveToReady(CAlgoBaseImpl* algo);
    // Also wakes a worker, if one sleeps, for a node that no thread is about to take: the second ready one, when a
    // worker makes it ready while it runs a node, since it takes the next one itself; every one that another thread
    // makes ready.
    void PushReadyAlgo(CAlgoBaseImpl* algo);
    void MarkDone(CAlgoBaseImpl* algo);  // also offers the ready status to its successors
    bool IsWaiting(const CAlgoBaseImpl* algo);

    // For the graph's thread.
    void StartRun();
    void WaitFinish();
    bool HasWaitingAlgos();
    // During a run, this lets the running nodes finish and starts no other.
    void Clear();
    // A run that has failed starts no further node.
    void SetResultStatus(bool ok) { mResultStatus = ok; }
    bool GetResultStatus() const { return mResultStatus; }
    // In check mode the workers finish nodes without running them.
    void SetCheckMode(bool on) { mCheckMode = on; }
    bool IsCheckMode() const { return mCheckMode; }

    // For the workers, each between AddWorker and RemoveWorker. A popped node counts as running until its worker
    // calls EndAlgo; a worker that leaves nodes ready wakes another. WaitForNewAlgo returns at once if there is work,
    // or the pool is closing, and otherwise when the worker has been woken.
    void AddWorker(Worker& worker);
    void RemoveWorker(Worker& worker);
    CAlgoBaseImpl* PopReadyAlgo(Worker& worker);
    void EndAlgo(Worker& worker);
    void WaitForNewAlgo(Worker& worker);

    // For the pool. While closed, no worker sleeps and a run fails at once instead of waiting for them. Closing
    // wakes every worker, also one that has been woken already but whose signal has not arrived.
    void Open();
    void Close();
    // Gives back the memory of the lists, with no graph left and no worker running.
    void ReleaseEntries();

private:
    size_t Enqueue(CAlgoBaseImpl* algo, bool* isByRunningWorker = nullptr);
    bool IsCallerRunningAlgo() const;  // under mListMutex
    void Append(AlgoList& list, CAlgoBaseImpl* algo);
    void Remove(AlgoList& list, const CAlgoBaseImpl* algo);
    bool CanStartAlgo() const { return mRunOpen && mResultStatus && !mReadyList.empty(); }  // under mListMutex
    bool HasWork();
    void WakeOneWorker();
    void WakeAllWorkers();
    void WakeFirstSleeper();  // under mNewAlgoMutex, with a sleeper queued
    void FinishIfDrained(std::unique_lock<std::mutex> listLock);
    void NotifyFinish();

    std::mutex mListMutex;
    AlgoList mWaitList;
    AlgoList mReadyList;
    AlgoList mFinishList;
    AlgoList mSpareEntries;  // reused, so that only a graph's first reset allocates
    bool mRunOpen = false;
    int mRunningCount = 0;

    std::mutex mNewAlgoMutex;
    Worker* mFirstSleeper = nullptr;  // the one idle the longest
    Worker* mLastSleeper = nullptr;
    Worker* mFirstWorker = nullptr;
    std::atomic<bool> mExit{true};

    std::mutex mFinishMutex;
    std::condition_variable mFinishCond;
    bool mFinishFlag = true;

    std::atomic<bool> mCheckMode{false};
    std::atomic<bool> mResultStatus{true};
};
