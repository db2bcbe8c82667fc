#include "frcAlgorithm/dag/status_machine.h"

#include <algorithm>

#include "frcAlgorithm/common/log.h"
#include "frcAlgorithm/common/never_destroyed.h"

namespace {

// Under the new-node mutex: the signal goes out under it, since a woken worker may leave, and its record with it.
void Wake(CAlgoStatusMachine::Worker& worker)
{
    worker.isWoken = true;
    worker.wake.notify_one();
}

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
size_t CAlgoStatusMachine::Enqueue(CAlgoBaseImpl* algo, bool* isByRunningWorker)
{
    const std::lock_guard lock(mListMutex);
    const auto entry = std::find(mWaitList.begin(), mWaitList.end(), algo);
    if (entry == mWaitList.end()) return 0;
    mReadyList.splice(algo->IsHighPriority() ? mReadyList.begin() : mReadyList.end(), mWaitList, entry);
    if (isByRunningWorker) *isByRunningWorker = IsCallerRunningAlgo();
    return mReadyList.size();
}

// The pool has a handful of workers.
bool CAlgoStatusMachine::IsCallerRunningAlgo() const
{
    const std::thread::id caller = std::this_thread::get_id();
    for (const Worker* worker = mFirstWorker; worker; worker = worker->nextWorker) {
        if (worker->thread == caller) return worker->isRunningAlgo;
    }
    return false;
}

void CAlgoStatusMachine::MoveToReady(CAlgoBaseImpl* algo)
{
    Enqueue(algo);
}

// A worker that made a node ready is about to take one itself, so only a second one is worth a wake-up; further ones
// wake as workers take nodes (PopReadyAlgo). Any other thread takes none, and may make nodes ready while the workers
// that it would count on are busy, so each of its nodes wakes a sleeper.
void CAlgoStatusMachine::PushReadyAlgo(CAlgoBaseImpl* algo)
{
    bool isByRunningWorker = false;
    const size_t ready = Enqueue(algo, &isByRunningWorker);
    if (ready > 0 && (!isByRunningWorker || ready == 2)) WakeOneWorker();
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
CAlgoBaseImpl* CAlgoStatusMachine::PopReadyAlgo(Worker& worker)
{
    CAlgoBaseImpl* algo = nullptr;
    bool isLeft = false;
    {
        const std::lock_guard lock(mListMutex);
        if (!CanStartAlgo()) return nullptr;
        algo = mReadyList.front();
        Remove(mReadyList, algo);
        ++mRunningCount;
        worker.isRunningAlgo = true;
        isLeft = !mReadyList.empty();
    }
    if (isLeft) WakeOneWorker();
    return algo;
}

void CAlgoStatusMachine::EndAlgo(Worker& worker)
{
    std::unique_lock lock(mListMutex);
    worker.isRunningAlgo = false;
    --mRunningCount;
    FinishIfDrained(std::move(lock));
}

// A failed run may still have nodes ready, which another thread made ready again after the failure: none of them
// starts, so they do not keep the run going.
void CAlgoStatusMachine::FinishIfDrained(std::unique_lock<std::mutex> listLock)
{
    if (!mRunOpen || mRunningCount > 0 || CanStartAlgo()) return;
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

void CAlgoStatusMachine::AddWorker(Worker& worker)
{
    const std::lock_guard wakeLock(mNewAlgoMutex);
    const std::lock_guard listLock(mListMutex);
    worker.nextWorker = mFirstWorker;
    mFirstWorker = &worker;
}

// A worker leaves only once it has been woken, and so is in no queue.
void CAlgoStatusMachine::RemoveWorker(Worker& worker)
{
    const std::lock_guard wakeLock(mNewAlgoMutex);
    const std::lock_guard listLock(mListMutex);
    Worker** link = &mFirstWorker;
    while (*link != &worker) link = &(*link)->nextWorker;
    *link = worker.nextWorker;
}

// The test and the queueing share the mutex with the wake-ups, so that none falls between them.
void CAlgoStatusMachine::WaitForNewAlgo(Worker& worker)
{
    if (HasWork()) {
        FRC_LOGI("%s mExit is %d,!mReadyList.empty() is %d,LINE is %d! debug\n", __func__, mExit.load(), 1, __LINE__);
    }
    std::unique_lock lock(mNewAlgoMutex);
    if (mExit || HasWork()) return;
    worker.isWoken = false;
    worker.nextSleeper = nullptr;
    (mLastSleeper ? mLastSleeper->nextSleeper : mFirstSleeper) = &worker;
    mLastSleeper = &worker;
    worker.wake.wait(lock, [&worker] { return worker.isWoken; });
}

void CAlgoStatusMachine::WakeOneWorker()
{
    const std::lock_guard lock(mNewAlgoMutex);
    if (mFirstSleeper) WakeFirstSleeper();
}

// Every worker, not only the queued ones: one that was woken has left the queue, and if its signal was lost, it
// sleeps on until this one reaches it.
void CAlgoStatusMachine::WakeAllWorkers()
{
    const std::lock_guard lock(mNewAlgoMutex);
    mFirstSleeper = mLastSleeper = nullptr;
    for (Worker* worker = mFirstWorker; worker; worker = worker->nextWorker) Wake(*worker);
}

// It leaves the queue at once, so that the next wake-up goes to another.
void CAlgoStatusMachine::WakeFirstSleeper()
{
    Worker& worker = *mFirstSleeper;
    mFirstSleeper = worker.nextSleeper;
    if (!mFirstSleeper) mLastSleeper = nullptr;
    Wake(worker);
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
