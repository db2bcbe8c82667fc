// Gives each cell of a block its own vector: the best match among the vectors of the blocks around it.
#pragma once

#include "frcAlgorithm/dag/parameter_node.h"
#include "frcAlgorithm/motion/motion.h"
#include "frcAlgorithm/motion/vector_distribute.h"

// Blocks of 16x16 pixels and 2x2 cells, which cover the images exactly. Vectors lead from A to B.
struct Refinement {
    Matrix<const uint8_t> A;
    Matrix<const uint8_t> B;
    Matrix<const MotionVector> blockVectors;
    MotionVector* cellVectors;
    int16_t* cellSad;
};

// The frame is cut into vertical bands, each with its own most frequent vector components.
constexpr int BANDS = 4;
constexpr size_t BAND_HISTOGRAM_BYTES = BANDS * VECTOR_BINS * sizeof(int32_t);

// In steps of four pixels.
struct BandPeaks {
    int16_t xPeaks[4];
    int16_t yPeaks[2];
    int xPeakCount;
    int yPeakCount;
};

// Adds to `peaks`, one record per band. `histX` and `histY` are scratch.
void CoarseVectorHistogramNew(const Matrix<const MotionVector>& blockVectors, BandPeaks* peaks, int32_t* histX,
                              int32_t* histY);

// Gives the four cells of the block at pixel `pos` the first candidate with their lowest SAD, measured at the
// nearest whole pixel. What lies outside B repeats its edge.
void BlockCandidateSad(const Refinement& job, const MotionVector* candidates, int count, Point<int> pos);

// Every combination of the band's peaks is tried after the neighbours' vectors.
void RefineBlock(const Refinement& job, const BandPeaks* peaks);
void RefineBlockWithHistogram(const Refinement& job, int32_t* histX, int32_t* histY);
void RefineBlockLocal(const Refinement& job);

struct RefinerParams {
    bool IsValid() const { return true; }

    Matrix<uint8_t> imageA;
    Matrix<uint8_t> imageB;
    Motion prevBlockField;  // not read
    Motion blockField;
    MotionPair pairView;
    const Matrix<MotionVector>* cellField;
    int16_t* cellSad;
    const uint8_t* indoorFlag;  // leaves out the bands' peaks
    int32_t* histX;
    int32_t* histY;
};

// Refines one direction of the newest pair. It fails for other sizes of block and cell than the routines are made for.
class CRefinerWarp : public CParameterNode<RefinerParams> {
public:
    CRefinerWarp() : CParameterNode("CRefinerWarp") {}
    int Process() override;
};
