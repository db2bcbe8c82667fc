/*
 * Keeps a set of threads that take ready nodes from the status machine, run them and report back.
 * A node that succeeds frees its successors from within its own Process, while a failure is
 * handled here and ends the run for the whole graph. Between nodes a worker sleeps in the machine
 * until it is woken.
 */
#include "frcAlgorithm/dag/running_queue.h"

#include "frcAlgorithm/common/float_environment.h"
#include "frcAlgorithm/common/log.h"
#include "platform/cpu_affinity.h"

CRunningQueue& CRunningQueue::GetSingleton()
{
    static NeverDestroyed<CRunningQueue> pool;
    return *pool;
}

int CRunningQueue::Start(int threadNum)
{
    if (mThreadNum != 0) {
        FRC_LOGI("Running Queue had start, do not start again!\n");
        return FRC_ERR_GENERAL;
    }
    if (threadNum < 1) return FRC_OK;

    mMachine.Open();
    // Set before the first thread exists, since Stop returns early on 0. If the third of four
    // threads cannot be created, the Stop below still joins the first two.
    mThreadNum = threadNum;
    mExit = false;
    try {
        for (int index = 0; index < threadNum; ++index) mThreads.emplace_back([this, index] { ThreadLoop(index); });
    } catch (const std::exception&) {
        FRC_LOGI("%s %d entering here.", __func__, __LINE__);
        Stop();
        return FRC_ERR_GENERAL;
    }
    return FRC_OK;
}

void CRunningQueue::Stop()
{
    if (mThreadNum == 0) return FRC_LOGI("mThreadNum is 0,return !\n");
    mExit = true;
    mMachine.Close();
    for (std::thread& worker : mThreads) worker.join();
    mThreads.clear();
    mThreadNum = 0;
}

int CRunningQueue::ThreadLoop(int index)
{
    const DefaultFloatEnvironment environment;
    if (!platform::PinCallingThread(CPU_AFFINITY_MASK)) {
        FRC_LOGE("Error om the ysycall setaffinity :mask = %d\n", CPU_AFFINITY_MASK);
    }
    CAlgoStatusMachine::Worker worker;
    mMachine.AddWorker(worker);
    while (!mExit) {
        CAlgoBaseImpl* const node = mMachine.PopReadyAlgo(worker);
        if (!node) {
            ++mIdleCnt;
            mMachine.WaitForNewAlgo(worker);
            --mIdleCnt;
            continue;
        }
        if (mMachine.IsCheckMode()) {
            node->UpdateStatus(ALGO_STATUS_FINISH);
        } else if (node->Process() != 0) {
            const int idle = mIdleCnt;
            FRC_LOGE("%s, %d, algo->process() ERROR!!! thread[%d], mIdleCnt[%d]\n", __func__, __LINE__, index, idle);
            // The result comes first: once the node waits again, a slow predecessor may still make it ready.
            mMachine.SetResultStatus(false);
            node->ResetStatus();
            // Follows the reset, which has just put this node and its successors into the wait
            // list. The run does not end here, as this worker still counts as running.
            mMachine.Clear();
        }
        // Comes after Process has made the successors ready; in the other order the running count
        // could reach 0 between two nodes and end the run halfway.
        mMachine.EndAlgo(worker);
    }
    mMachine.RemoveWorker(worker);
    return 0;
}
