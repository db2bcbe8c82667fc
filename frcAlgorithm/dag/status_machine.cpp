#include "frcAlgorithm/dag/status_machine.h"

#include <algorithm>

#include "frcAlgorithm/common/log.h"
#include "frcAlgorithm/common/never_destroyed.h"

namespace {

// Whether this thread is a worker that has taken a node and not yet ended it. Such a worker looks for another node
// before it sleeps.
thread_local bool tIsRunningAlgo = false;

}  // namespace

CAlgoStatusMachine& CAlgoStatusMachine::GetSingleton()
{
    static NeverDestroyed<CAlgoStatusMachine> machine;
    return *machine;
}

void CAlgoStatusMachine::Append(AlgoList& list, CAlgoBaseImpl* algo)
{
    if (mSpareEntries.empty()) mSpareEntries.emplace_back();
    list.splice(list.end(), mSpareEntries, mSpareEntries.begin());
    list.back() = algo;
}

void CAlgoStatusMachine::Remove(AlgoList& list, const CAlgoBaseImpl* algo)
{
    const auto entry = std::find(list.begin(), list.end(), algo);
    if (entry != list.end()) mSpareEntries.splice(mSpareEntries.end(), list, entry);
}

void CAlgoStatusMachine::MoveToWait(CAlgoBaseImpl* algo)
{
    if (!algo) return;
    const std::lock_guard lock(mListMutex);
    for (AlgoList* list : {&mFinishList, &mReadyList, &mWaitList}) Remove(*list, algo);
    Append(mWaitList, algo);
}

// Returns how many nodes are ready now, or 0 if this one was not waiting.
size_t CAlgoStatusMachine::Enqueue(CAlgoBaseImpl* algo)
{
    const std::lock_guard lock(mListMutex);
    const auto entry = std::find(mWaitList.begin(), mWaitList.end(), algo);
    if (entry == mWaitList.end()) return 0;
    mReadyList.splice(algo->IsHighPriority() ? mReadyList.begin() : mReadyList.end(), mWaitList, entry);
    return mReadyList.size();
}

void CAlgoStatusMachine::MoveToReady(CAlgoBaseImpl* algo)
{
    Enqueue(algo);
}

// A worker that made a node ready is about to take one itself, so only a second one is worth a wake-up; any other
// thread takes none, so its first one is. Any further ones wake as workers take nodes (PopReadyAlgo).
void CAlgoStatusMachine::PushReadyAlgo(CAlgoBaseImpl* algo)
{
    const size_t takers = tIsRunningAlgo ? 1 : 0;
    if (Enqueue(algo) == takers + 1) WakeOneWorker();
}

void CAlgoStatusMachine::MarkDone(CAlgoBaseImpl* algo)
{
    if (!algo) return;
    {
        const std::lock_guard lock(mListMutex);
        Append(mFinishList, algo);
    }
    for (CAlgoBaseImpl* successor : algo->GetNextAlgos()) successor->UpdateStatus(ALGO_STATUS_READY);
}

bool CAlgoStatusMachine::IsWaiting(const CAlgoBaseImpl* algo)
{
    const std::lock_guard lock(mListMutex);
    return std::find(mWaitList.begin(), mWaitList.end(), algo) != mWaitList.end();
}

bool CAlgoStatusMachine::HasWaitingAlgos()
{
    const std::lock_guard lock(mListMutex);
    return !mWaitList.empty();
}

void CAlgoStatusMachine::Clear()
{
    std::unique_lock lock(mListMutex);
    for (AlgoList* list : {&mWaitList, &mReadyList, &mFinishList}) mSpareEntries.splice(mSpareEntries.end(), *list);
    FinishIfDrained(std::move(lock));
}

void CAlgoStatusMachine::ReleaseEntries()
{
    const std::lock_guard lock(mListMutex);
    for (AlgoList* list : {&mWaitList, &mReadyList, &mFinishList, &mSpareEntries}) list->clear();
}

void CAlgoStatusMachine::StartRun()
{
    {
        const std::lock_guard lock(mFinishMutex);
        mFinishFlag = false;
    }
    std::unique_lock lock(mListMutex);
    mRunOpen = true;
    mResultStatus = !mExit;
    if (!mResultStatus) mSpareEntries.splice(mSpareEntries.end(), mReadyList);
    FinishIfDrained(std::move(lock));
    WakeOneWorker();
}

// A worker that leaves nodes behind wakes another, so that the workers wake one after another. The thread that starts
// a run shares their processors: had it woken all four while it still ran, the system would often have queued one of
// them behind another worker, where it waited up to several milliseconds until it was moved.
CAlgoBaseImpl* CAlgoStatusMachine::PopReadyAlgo()
{
    CAlgoBaseImpl* algo = nullptr;
    bool isLeft = false;
    {
        const std::lock_guard lock(mListMutex);
        if (!CanStartAlgo()) return nullptr;
        algo = mReadyList.front();
        Remove(mReadyList, algo);
        ++mRunningCount;
        isLeft = !mReadyList.empty();
    }
    tIsRunningAlgo = true;
    if (isLeft) WakeOneWorker();
    return algo;
}

void CAlgoStatusMachine::EndAlgo()
{
    tIsRunningAlgo = false;
    std::unique_lock lock(mListMutex);
    --mRunningCount;
    FinishIfDrained(std::move(lock));
}

void CAlgoStatusMachine::FinishIfDrained(std::unique_lock<std::mutex> listLock)
{
    if (!mRunOpen || mRunningCount > 0 || !mReadyList.empty()) return;
    mRunOpen = false;
    listLock.unlock();
    NotifyFinish();
}

void CAlgoStatusMachine::NotifyFinish()
{
    const std::lock_guard lock(mFinishMutex);
    mFinishFlag = true;
    mFinishCond.notify_one();
}

void CAlgoStatusMachine::WaitFinish()
{
    std::unique_lock lock(mFinishMutex);
    mFinishCond.wait(lock, [this] { return mFinishFlag; });
}

bool CAlgoStatusMachine::HasWork()
{
    const std::lock_guard lock(mListMutex);
    return CanStartAlgo();
}

// The test and the queueing share the mutex with the wake-ups, so that none falls between them.
void CAlgoStatusMachine::WaitForNewAlgo(Sleeper& sleeper)
{
    if (HasWork()) {
        FRC_LOGI("%s mExit is %d,!mReadyList.empty() is %d,LINE is %d! debug\n", __func__, mExit.load(), 1, __LINE__);
    }
    std::unique_lock lock(mNewAlgoMutex);
    if (mExit || HasWork()) return;
    sleeper.isWoken = false;
    sleeper.next = nullptr;
    (mLastSleeper ? mLastSleeper->next : mFirstSleeper) = &sleeper;
    mLastSleeper = &sleeper;
    sleeper.wake.wait(lock, [&sleeper] { return sleeper.isWoken; });
}

void CAlgoStatusMachine::WakeOneWorker()
{
    const std::lock_guard lock(mNewAlgoMutex);
    if (mFirstSleeper) WakeFirstSleeper();
}

void CAlgoStatusMachine::WakeAllWorkers()
{
    const std::lock_guard lock(mNewAlgoMutex);
    while (mFirstSleeper) WakeFirstSleeper();
}

// It leaves the queue at once, so that the next wake-up goes to another. The signal goes out under the mutex, since a
// woken worker may leave, and its sleeper with it.
void CAlgoStatusMachine::WakeFirstSleeper()
{
    Sleeper& sleeper = *mFirstSleeper;
    mFirstSleeper = sleeper.next;
    if (!mFirstSleeper) mLastSleeper = nullptr;
    sleeper.isWoken = true;
    sleeper.wake.notify_one();
}

void CAlgoStatusMachine::Open()
{
    mResultStatus = true;
    mExit = false;
    Clear();
}

void CAlgoStatusMachine::Close()
{
    {
        const std::lock_guard lock(mListMutex);
        mExit = true;
        if (mRunOpen) mResultStatus = false;
    }
    WakeAllWorkers();
    Clear();
}
