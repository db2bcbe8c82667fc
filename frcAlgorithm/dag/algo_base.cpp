/*
 * Tracks the status of one node in a graph and reports its changes to the shared status machine.
 * AddNextAlgo links the nodes, ResetStatus sends a node and its successors back to waiting, and
 * UpdateStatus makes a node ready once its predecessors have finished. Input and output are kept
 * as a count and a bare pointer, so the data must outlive its use through the node.
 */
#include "frcAlgorithm/dag/algo_base.h"

#include "frcAlgorithm/dag/status_machine.h"

int CAlgoBaseImpl::Process()
{
    UpdateStatus(ALGO_STATUS_FINISH);
    return 0;
}

void CAlgoBaseImpl::ChangeStatus(int status)
{
    {
        const std::lock_guard lock(mMutex);
        mStatus = status;
    }
    CAlgoStatusMachine& machine = CAlgoStatusMachine::GetSingleton();
    if (status == ALGO_STATUS_WAIT) machine.MoveToWait(this);
    if (status == ALGO_STATUS_READY) machine.MoveToReady(this);
    if (status == ALGO_STATUS_FINISH) machine.MarkDone(this);
}

void CAlgoBaseImpl::SetStatus(int status)
{
    if (status != mStatus) ChangeStatus(status);
}

void CAlgoBaseImpl::UpdateStatus(int status)
{
    // Ready is only a request, dropped while a predecessor is unfinished; a node without
    // predecessors passes at once.
    if (status != ALGO_STATUS_READY) return SetStatus(status);
    for (CAlgoBaseImpl* predecessor : mPreAlgos) {
        if (predecessor->GetStatus() != ALGO_STATUS_FINISH) return;
    }
    // Predecessors that finish together all get here; only the first finds the node waiting.
    const std::lock_guard lock(mMutex);
    if (mStatus != ALGO_STATUS_WAIT) return;
    mStatus = ALGO_STATUS_READY;
    CAlgoStatusMachine::GetSingleton().PushReadyAlgo(this);
}

int CAlgoBaseImpl::GetStatus()
{
    const std::lock_guard lock(mMutex);
    return mStatus;
}

// The list, not the status, tells whether a node has been reached: a failed run leaves nodes waiting in no list.
void CAlgoBaseImpl::ResetStatus()
{
    // Where A leads to B and C, and both to D, the second path finds D already listed and stops
    // there.
    if (mStatus == ALGO_STATUS_WAIT && CAlgoStatusMachine::GetSingleton().IsWaiting(this)) return;
    ChangeStatus(ALGO_STATUS_WAIT);
    for (CAlgoBaseImpl* successor : mNextAlgos) successor->ResetStatus();
}

void CAlgoBaseImpl::GetOutput(int* num, void** data)
{
    *num = mOutputNum;
    *data = mOutput;
}

void CAlgoBaseImpl::GetInput(int* num, void** data)
{
    *num = mInputNum;
    *data = mInput;
}

void CAlgoBaseImpl::SetInput(int num, void* data)
{
    mInputNum = num;
    mInput = data;
}

void CAlgoBaseImpl::SetOutput(int num, void* data)
{
    mOutputNum = num;
    mOutput = data;
}

void CAlgoBaseImpl::AddPreAlgo(CAlgoBaseImpl* algo)
{
    if (algo) mPreAlgos.push_back(algo);
}

void CAlgoBaseImpl::AddNextAlgo(CAlgoBaseImpl* algo)
{
    if (!algo) return;
    mNextAlgos.push_back(algo);
    // Records the reverse link too, so a separate AddPreAlgo call for the same edge would enter
    // the predecessor twice.
    algo->AddPreAlgo(this);
}
