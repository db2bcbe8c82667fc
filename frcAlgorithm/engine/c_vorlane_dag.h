#pragma once

#include "frcAlgorithm/dag/dag.h"
#include "frcAlgorithm/engineering/block_means.h"
#include "frcAlgorithm/engineering/chroma_interpolation.h"
#include "frcAlgorithm/engineering/frame_conversion.h"
#include "frcAlgorithm/engineering/fuzzy_vectors.h"
#include "frcAlgorithm/engineering/guided_median.h"
#include "frcAlgorithm/engineering/indoor_detection.h"
#include "frcAlgorithm/engineering/luma_interpolation.h"
#include "frcAlgorithm/engineering/null_sad.h"
#include "frcAlgorithm/engineering/occlusion.h"
#include "frcAlgorithm/engineering/outlier_filter.h"
#include "frcAlgorithm/engineering/output_conversion.h"
#include "frcAlgorithm/engineering/plane_borders.h"
#include "frcAlgorithm/engineering/projection.h"
#include "frcAlgorithm/engineering/refinement.h"
#include "frcAlgorithm/engineering/selector.h"
#include "frcAlgorithm/engineering/vector_error.h"
#include "frcAlgorithm/engineering/vector_repair.h"
#include "frcAlgorithm/fallbackDetect/fallback_weights.h"
#include "frcAlgorithm/motion/blockME/me_warp.h"

// The end of the graph. Does no work.
struct CEmptyAlgo : CAlgoBaseImpl {
    CEmptyAlgo() : CAlgoBaseImpl("CEmptyAlgo") {}
};

// Indices of what exists once for each direction of motion, and once for each frame of the interval.
enum { FWD, BCK, DIRECTIONS };
enum { OLD, NEW, INTERVAL_ENDS };
constexpr int PLANES = 3;  // Y, U, V

// All the work of one input frame. One branch analyses the newest frame pair while the other interpolates an older
// interval whose motion is known; they meet only at the end. The edges are all that orders access to shared buffers.
class CVorlaneDag : public CDagImpl {
public:
    int CreateDag() override;

    bool GetMeRealloc(int levels, const Point<int>& maxFrameSize, const Point<int>& minBlockSize,
                      const Point<int>& maxBlockSize)
    {
        return motionEstimation.Realloc(levels, maxFrameSize, minBlockSize, maxBlockSize);
    }

    // Each runs one branch alone, as RunSerially does.
    int AnalyseSerially();
    int InterpolateSerially();

    // The analysis branch.
    CNv12ToI420AndDownSample conversion;
    CHistogramNew histogram;
    CHistohgamSAD histogramSad;
    CLocalHistogramDiff localHistogram;
    CHistCorrectDownSample histogramMatch;
    CMEWarp motionEstimation;
    CRefinerWarp refiner[DIRECTIONS];
    CComputeOccLusionWithSad occlusion;

    // The interpolation branch: what the three frames share,
    CSadNew nullSad;
    CCheckInterpStatusNew interpStatus;
    CEdgeMirrorU8ForTwoOutPut planeBorder[PLANES][INTERVAL_ENDS];
    CSmoothingFilter smoothing[DIRECTIONS];
    CRepairSimpleMotion repair[DIRECTIONS];
    CComputeAverage blockMeans[DIRECTIONS];
    CComputeBestVectorMulti median[DIRECTIONS];
    CEdgeMirrorVEector medianBorder[DIRECTIONS];
    CComputeVectorErrorMulti vectorError[DIRECTIONS];

    // and the chain of each.
    CBilateralMotionProjectionNew projection[INTERPOLATED_FRAMES];
    CComputeVectorTemp outlierFilter[INTERPOLATED_FRAMES][DIRECTIONS];
    CSimplePrpcesserNew fallback[INTERPOLATED_FRAMES];
    CComputeInterSelector selector[INTERPOLATED_FRAMES];
    CFuzzyMotionVector fuzzyVectors[INTERPOLATED_FRAMES];
    CEdgeMirrorUint16 selectionBorder[INTERPOLATED_FRAMES];
    CCellInterpolationGpuNewFrame1 luma1;
    CCellInterpolationGpuNewFrame2 luma2;
    CCellInterpolationGpuNewFrame3 luma3;
    CCellInterpolationGpuNewFrame* const luma[INTERPOLATED_FRAMES] = {&luma1, &luma2, &luma3};
    CCellInterPolationChromaNew chroma[INTERPOLATED_FRAMES][2];  // U, V
    CI420ToNv12 interleave[INTERPOLATED_FRAMES];
    CDeEdgeUint8 lumaCrop[INTERPOLATED_FRAMES];

    CEmptyAlgo end;

    // Not wired.
    CNv12ToI420New firstFrameConversion;
    CCellInterpolatTionGpu allFramesLuma;
    CEndOutput endOutput;

private:
    void WireAnalysis();
    void WireVectorChain(int direction);
    void WireFrameChain(int frame);
};
