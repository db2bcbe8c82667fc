// Luma histograms find the frame pairs whose brightness jumps, as it does under mains lighting: the indoor pairs.
#pragma once

#include "frcAlgorithm/common/memory/frame.h"
#include "frcAlgorithm/dag/parameter_node.h"
#include "frcAlgorithm/imglib/downsample.h"
#include "frcAlgorithm/imglib/histogram.h"

struct HistogramParams {
    bool IsValid() const { return AllSet(plane, histogram, stats, planeSize) && statsCount > 0; }

    const uint8_t* plane;
    int32_t* histogram;
    void* stats;  // not read
    const Point<int>* planeSize;
    int statsCount;  // not read
    const uint8_t* smallPlane;
    const Point<int>* smallSize;
    int useSmallPlane;  // so that the thresholds hold for every frame size
};

// Counts the newest frame's luma. Its width must be a multiple of 64 for all of it to count.
class CHistogramNew : public CParameterNode<HistogramParams> {
public:
    CHistogramNew() : CParameterNode("CHistogramNew") {}
    int Process() override;
};

// Takes a pair's histogram SAD into the running average, in which 0 means none yet. True for an indoor pair.
bool UpdateHistSadAverage(int histSad, int32_t& average);

struct HistogramSadParams {
    bool IsValid() const
    {
        return AllSet(prevHistogram, currHistogram, histSadAverage, histSad, indoorFlag, indoorDectionFlag);
    }

    const int32_t* prevHistogram;
    const int32_t* currHistogram;
    int32_t* histSadAverage;
    int32_t* histSad;
    uint8_t* indoorFlag;
    int32_t* indoorDectionFlag;  // once raised, every later pair is indoor until the engine clears it
};

class CHistohgamSAD : public CParameterNode<HistogramSadParams> {
public:
    CHistohgamSAD() : CParameterNode("CHistohgamSAD") {}
    int Process() override;
};

struct LocalHistogramParams {
    bool IsValid() const { return AllSet(localStatsPrev, localStatsCurr, localHistDiff0, localHistDiff1); }

    void* localStatsPrev;
    void* localStatsCurr;
    int32_t* localHistDiff0;
    int32_t* localHistDiff1;
    int localStatsCount;
};

// Does no work.
class CLocalHistogramDiff : public CParameterNode<LocalHistogramParams> {
public:
    CLocalHistogramDiff() : CParameterNode("CLocalHistogramDiff") {}
    int Process() override;
};

struct HistCorrectParams {
    // The two cumulative histograms and the level map.
    static constexpr size_t MATCH_TABLE_BYTES = 3 * LUMA_LEVELS * sizeof(int32_t);

    bool IsValid() const
    {
        return AllSet(srcFrame, estLuma, downsampler, estPyramid, prevHistogram, currHistogram, matchTable);
    }

    const Image420* srcFrame;
    const Matrix<uint8_t>* estLuma;
    const Point<int>* planeSize;
    Downsample2X* downsampler;
    int levelCount;  // not read
    const Pyramid<uint8_t>* estPyramid;
    const int32_t* prevHistogram;
    const int32_t* currHistogram;
    void* lineA;
    void* lineB;
    int32_t* matchTable;
    const uint8_t* indoorFlag;
};

// Makes the pyramid of the newest frame that motion estimation sees. For an indoor pair its levels are matched to
// the previous frame's, so that the jump in brightness does not look like motion.
class CHistCorrectDownSample : public CParameterNode<HistCorrectParams> {
public:
    CHistCorrectDownSample() : CParameterNode("CHistCorrectDownSample") {}
    int Process() override;
};
