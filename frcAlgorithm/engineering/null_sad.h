// How much the two frames of an interval differ where nothing moves, and whether that forbids interpolating it.
#pragma once

#include "frcAlgorithm/common/memory/frame.h"
#include "frcAlgorithm/dag/parameter_node.h"
#include "frcAlgorithm/nuv/source/buffer.h"

// Each launches a kernel over the Y, U and V planes of frames A and B, which fills two maps of one value per cell:
//   sadSum   4 |mean difference of Y| + 2 |that of U| + 2 |that of V|
//   nullSad  2 x the luma SAD + 4 x the chroma SADs, twice the measure that the projection applies to a vector
cl_int ComputeNullSadGPU(const CLAddr* planesA, const CLAddr* planesB, const CLAddr& sadSumOut,
                         const CLAddr& nullSadOut, int width, int height);
cl_int ComputeOutDoorNullSadGPU(const CLAddr* planesA, const CLAddr* planesB, const CLAddr& sadSumOut,
                                const CLAddr& nullSadOut, int width, int height);

// The total of the sadSum map, computed on the CPU. It seeds the running value before any kernel has run.
struct ComputSadSum {
    int Run() const;

    Image420 A;
    Image420 B;
    Point<int> cells;
    int32_t* sum;
};

struct SadParams {
    bool IsValid() const { return AllSet(planesA, planesB, sadSumOut, nullSadOut); }

    const CLAddr* planesA;  // three each
    const CLAddr* planesB;
    const CLAddr* sadSumOut;
    const CLAddr* nullSadOut;
    Point<int> cells;  // not read
    Point<int> size;
    bool indoor;
};

// Only launches; CCheckInterpStatusNew waits for the maps.
class CSadNew : public CParameterNode<SadParams> {
public:
    CSadNew() : CParameterNode("CSadNew") {}
    int Process() override;
};

// Takes the total of `map` into the running value. True if both that and the histograms say that the frames have
// too little in common. `large` is for frames of 1080 lines.
bool UpdateInterpStatus(const uint16_t* map, int count, int histDiff, bool large, int32_t& running);

struct InterpStatusParams {
    bool IsValid() const { return AllSet(map, histDiff, running, flag) && width >= 0 && height >= 0; }

    const uint16_t* map;
    int width;
    int height;
    const int32_t* histDiff;
    int32_t* running;
    uint8_t* flag;  // raised here, never cleared
    bool indoor;    // this and the next three are not read
    int statusB;
    int statusA;
    int count;
    int large;
};

// Raises the run's fallback flag, under which the input frames are repeated instead of interpolated.
class CCheckInterpStatusNew : public CParameterNode<InterpStatusParams> {
public:
    CCheckInterpStatusNew() : CParameterNode("CCheckInterpStatusNew") {}
    int Process() override;
};
