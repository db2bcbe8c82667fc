#pragma once

#include "frcAlgorithm/dag/algo_base.h"
#include "vorlane.h"

// A graph of nodes that the worker pool runs. One graph runs at a time, driven from one thread.
class CDAGInterface {
public:
    virtual ~CDAGInterface() = default;

    // Forgets the last run: every node that a start node leads to waits again.
    virtual void ResetDag() = 0;
    // Resets the graph and starts a run. Always 0.
    virtual int SubmitDag() = 0;
    // Makes the edges and names the start and end nodes.
    virtual int CreateDag() = 0;
    // A run in which no node does its work: 0 if it gets to the end node and leaves none waiting, else -1.
    virtual int CheckDag() = 0;
    // Waits until no node is ready or running: 0, or -1 if a node of this run failed.
    virtual int WaitFinish() = 0;
    virtual void SetEndAlgo(CAlgoBaseImpl* algo) = 0;
    virtual void AddStartAlgo(CAlgoBaseImpl* algo) = 0;
};

// All of a graph but its wiring. The derived class owns the nodes.
class CDagImpl : public CDAGInterface {
public:
    void ResetDag() override;
    int SubmitDag() override;
    int CheckDag() override;
    int WaitFinish() override;
    void SetEndAlgo(CAlgoBaseImpl* algo) override;
    void AddStartAlgo(CAlgoBaseImpl* algo) override { mStartAlgos.push_back(algo); }

    const AlgoList& GetStartAlgos() const { return mStartAlgos; }

private:
    AlgoList mStartAlgos;
    CAlgoBaseImpl* mEndAlgo = nullptr;
};

// Runs nodes, and arrays of them, one after another on the calling thread. Stops at the first that fails, and
// returns its code; a node's general failure becomes FRC_ERR_STATE, as in a graph run.
inline int RunSerially(CAlgoBaseImpl& node)
{
    const int result = node.Process();
    return result == FRC_ERR_GENERAL ? FRC_ERR_STATE : result;
}

template <class Node, size_t COUNT>
int RunSerially(Node (&nodes)[COUNT])
{
    int result = FRC_OK;
    for (size_t i = 0; i < COUNT && result == FRC_OK; ++i) result = RunSerially(nodes[i]);
    return result;
}

template <class First, class Second, class... Rest>
int RunSerially(First& first, Second& second, Rest&... rest)
{
    const int result = RunSerially(first);
    return result != FRC_OK ? result : RunSerially(second, rest...);
}
