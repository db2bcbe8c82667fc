#pragma once

#include <atomic>
#include <list>
#include <mutex>

enum AlgoStatus {
    ALGO_STATUS_INIT = 0,
    ALGO_STATUS_WAIT = 1,   // for its predecessors
    ALGO_STATUS_READY = 2,  // or running
    ALGO_STATUS_FINISH = 4,
};

class CAlgoBaseImpl;
using AlgoList = std::list<CAlgoBaseImpl*>;

// A node of a task graph.
class CAlgoInterface {
public:
    virtual ~CAlgoInterface() = default;

    // Does the node's work: 0, or a code that fails the run.
    virtual int Process() = 0;

    virtual void SetStatus(int status) = 0;
    // As SetStatus, except that only a waiting node whose predecessors have all finished becomes ready.
    virtual void UpdateStatus(int status) = 0;
    virtual int GetStatus() = 0;
    // Puts the node and all that follows it into the wait list.
    virtual void ResetStatus() = 0;

    virtual void GetOutput(int* num, void** data) = 0;
    virtual void GetInput(int* num, void** data) = 0;
    virtual void SetInput(int num, void* data) = 0;
    virtual void SetOutput(int num, void* data) = 0;

    virtual void AddPreAlgo(CAlgoBaseImpl* algo) = 0;
    // Makes an edge, at both of its ends. Nodes do not own each other.
    virtual void AddNextAlgo(CAlgoBaseImpl* algo) = 0;
    virtual const AlgoList& GetPreAlgos() = 0;
    virtual const AlgoList& GetNextAlgos() = 0;

    virtual const char* GetName() = 0;
    virtual void SetEndFlag() = 0;
    virtual bool GetEndFlag() = 0;
    // Whether the node goes to the front of the ready list.
    virtual bool IsHighPriority() = 0;
};

// The base of every node. Each change of status moves the node between the status machine's lists.
class CAlgoBaseImpl : public CAlgoInterface {
public:
    // `name` must outlive the node.
    explicit CAlgoBaseImpl(const char* name) : mName(name) {}

    // Marks the node finished, which frees its successors. An override ends with it after a success only.
    int Process() override;

    void SetStatus(int status) override;
    void UpdateStatus(int status) override;
    int GetStatus() override;
    void ResetStatus() override;

    void GetOutput(int* num, void** data) override;
    void GetInput(int* num, void** data) override;
    void SetInput(int num, void* data) override;
    void SetOutput(int num, void* data) override;

    void AddPreAlgo(CAlgoBaseImpl* algo) override;
    void AddNextAlgo(CAlgoBaseImpl* algo) override;
    const AlgoList& GetPreAlgos() override { return mPreAlgos; }
    const AlgoList& GetNextAlgos() override { return mNextAlgos; }

    const char* GetName() override { return mName; }
    void SetEndFlag() override { mEndFlag = true; }
    bool GetEndFlag() override { return mEndFlag; }
    bool IsHighPriority() override { return mHighPriority; }
    // For the graph, while no run is active.
    void SetHighPriority(bool on) { mHighPriority = on; }

private:
    void ChangeStatus(int status);

    const char* mName;
    int mInputNum = 0;
    int mOutputNum = 0;
    void* mInput = nullptr;
    void* mOutput = nullptr;
    std::atomic<int> mStatus{ALGO_STATUS_INIT};  // written under mMutex
    bool mEndFlag = false;
    bool mHighPriority = false;
    AlgoList mPreAlgos;
    AlgoList mNextAlgos;
    std::mutex mMutex;
};
