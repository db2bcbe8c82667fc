// The buffers that the nodes share. They are allocated at start-up and not zeroed; each node's parameters give
// their layout.
#pragma once

#include <memory>
#include <vector>

#include "frcAlgorithm/engine/c_vorlane_dag.h"
#include "frcAlgorithm/engineering/gpu_context.h"

// Memory that both sides use: the nodes through `host`, the kernels through `cl`.
template <class T>
struct GpuBuffer {
    T* host = nullptr;
    CLAddr cl;
};

// For one direction of motion.
struct DirectionBuffers {
    // Of the newest pair.
    int32_t* refineHistA;
    int32_t* refineHistB;
    int16_t* refinerMap;
    MotionVector* occWorkField;
    int16_t* occWorkSad;
    int16_t* occMap;

    // Of the interval being interpolated.
    int16_t* smoothQualityCurr;
    int16_t* smoothQualityRef;
    uint8_t* blockMean[PLANES];
    MotionVector* repairedVectors;
    MotionVector* bestVectors;
    MotionVector* mirroredVectors;
    uint16_t* vectorError;
};

// For one of the interval's two input frames.
struct InputBuffers {
    GpuBuffer<uint8_t> edgeLuma;
    uint8_t* edgeChroma[2];
    uint8_t* wide[PLANES];
};

// For one interpolated frame.
struct FrameBuffers {
    // The nodes of the frame's chain use it one after another, and pass nothing through it.
    template <class T>
    T* Scratch() const
    {
        return reinterpret_cast<T*>(frameScratch);
    }

    uint8_t* frameScratch;
    MotionVector* proj[DIRECTIONS];
    MotionVector* filtered[DIRECTIONS];
    uint16_t* selection;
    uint16_t* fuzzyFactor;
    GpuBuffer<MotionVector> fuzzyVecPrev;
    GpuBuffer<MotionVector> fuzzyVecNext;
    GpuBuffer<uint16_t> fallbackWeight;
    GpuBuffer<uint16_t> selectorMap;
    GpuBuffer<uint8_t> lumaOut;
    int16_t* chromaCand[CANDIDATES];  // these three serve U, then V
    int16_t* chromaOri;
    uint8_t* chromaMerged;
    uint8_t* chromaOut[2];
};

// Owns what the pointers of WorkBuffers lead to. After the first failure it does nothing more.
class WorkMemory {
public:
    int Result() const { return mResult; }

    // A plain block.
    template <class T>
    void Plain(T*& member, size_t count, int line = __builtin_LINE())
    {
        member = static_cast<T*>(AddBlock(count * sizeof(T), line));
    }

    template <class T, size_t COPIES>
    void Plain(T* (&members)[COPIES], size_t count, int line = __builtin_LINE())
    {
        for (T*& member : members) Plain(member, count, line);
    }

    // The memory of a nuv::Buffer.
    void Owned(uint8_t*& member, size_t bytes, int line = __builtin_LINE());

    // The same two, shared with the GPU.
    template <class T>
    void Plain(GpuBuffer<T>& member, size_t count, int line = __builtin_LINE())
    {
        Plain(member.host, count, line);
        Share(member.host, count * sizeof(T), member.cl, line);
    }

    void Owned(GpuBuffer<uint8_t>& member, size_t bytes, int line = __builtin_LINE());

private:
    void* AddBlock(size_t bytes, int line);
    void Share(void* block, size_t bytes, CLAddr& out, int line);

    std::vector<TaggedBlock<uint8_t>> mBlocks;
    std::vector<std::shared_ptr<nuv::Buffer>> mBuffers;
    int mResult = FRC_OK;
};

struct WorkGeometry {
    Point<int> frameSize;
    Point<int> motionSize;
    Point<int> finesize;
    int padFlag;
};

constexpr int DETECT_WINDOW_SIZE = 240;
constexpr size_t LOCAL_STATS_BYTES = 9216;

// Must be value-initialised. The GPU must be idle when it is destroyed.
struct WorkBuffers {
    // FRC_OK or FRC_ERR_MEMORY.
    int Allocate(const WorkGeometry& geometry);

    WorkMemory memory;  // first, so that it outlives the OpenCL objects over it

    InputBuffers inputs[INTERVAL_ENDS];
    DirectionBuffers directions[DIRECTIONS];
    FrameBuffers frames[INTERPOLATED_FRAMES];
    GpuBuffer<uint16_t> nullSadMap;
    GpuBuffer<uint16_t> sadSumMap;

    uint8_t* mePadA[MeWorkBuffers::PASSES];
    uint8_t* mePadB[MeWorkBuffers::PASSES];
    MotionVector* meCoarseField;
    MotionVector* meTemporalField;
    uint16_t* meCoherenceMap;

    int32_t* histLut;
    uint8_t* localStatsPrev;
    uint8_t* localStatsCurr;

    // Only with `padFlag`.
    uint8_t* paddedInput;
    uint8_t* dsLineA;
    uint8_t* dsLineB;
    uint8_t* histLineA;
    uint8_t* histLineB;
    uint32_t* refWindow;  // these four are the motion detector's
    uint32_t* curWindow;
    int32_t* refCumHist;
    int32_t* curCumHist;

private:
    void AllocateInput(InputBuffers& input, const WorkGeometry& geometry);
    void AllocateDirection(DirectionBuffers& direction, const WorkGeometry& geometry);
    void AllocateFrame(FrameBuffers& frame, const WorkGeometry& geometry);
    void AllocateEstimator(const WorkGeometry& geometry);
    void AllocateForPaddedInput(const WorkGeometry& geometry);
};
