/*
 * Prepares a graph in the process-wide status machine, starts its run and turns the outcome into a
 * return code.
 */
#include "frcAlgorithm/dag/dag.h"

#include "frcAlgorithm/common/log.h"
#include "frcAlgorithm/dag/status_machine.h"

void CDagImpl::ResetDag()
{
    // The lists are emptied first because the resets fill the wait list, and a node that is not in
    // it cannot become ready.
    CAlgoStatusMachine::GetSingleton().Clear();
    for (CAlgoBaseImpl* start : mStartAlgos) start->ResetStatus();
}

int CDagImpl::SubmitDag()
{
    ResetDag();
    for (CAlgoBaseImpl* start : mStartAlgos) start->SetStatus(ALGO_STATUS_READY);
    // Workers get no node before this call, so none starts while the loop above is still making
    // start nodes ready.
    CAlgoStatusMachine::GetSingleton().StartRun();
    return FRC_OK;
}

int CDagImpl::WaitFinish()
{
    CAlgoStatusMachine& machine = CAlgoStatusMachine::GetSingleton();
    machine.WaitFinish();
    if (machine.GetResultStatus()) return FRC_OK;
    return FRC_FAIL(FRC_ERR_GENERAL, "CAlgoStatusMachine::GetSingleton().GetResultStatus() is error!!\n");
}

int CDagImpl::CheckDag()
{
    CAlgoStatusMachine& machine = CAlgoStatusMachine::GetSingleton();
    if (mEndAlgo) mEndAlgo->SetStatus(ALGO_STATUS_INIT);  // the reset does not reach one that is cut off
    machine.SetCheckMode(true);
    SubmitDag();
    machine.WaitFinish();
    machine.SetCheckMode(false);
    // Both tests count: nodes on a cycle stay in the wait list even when the end node finishes by
    // another path.
    if (mEndAlgo && mEndAlgo->GetStatus() == ALGO_STATUS_FINISH && !machine.HasWaitingAlgos()) return FRC_OK;
    return FRC_FAIL(FRC_ERR_GENERAL, " check DAG Failed!!");
}

void CDagImpl::SetEndAlgo(CAlgoBaseImpl* algo)
{
    mEndAlgo = algo;
    algo->SetEndFlag();
}
