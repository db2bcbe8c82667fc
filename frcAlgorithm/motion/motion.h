// The motion between two frames. Types named ...Memory own their storage, which is allocated once at the largest
// size; the others are views. A failed Resize empties every view of its object and keeps the storage.
#pragma once

#include <cstdint>

#include "frcAlgorithm/common/memory/matrix.h"
#include "frcAlgorithm/motion/motion_vector.h"

// A quality is a matching cost: lower is better.
constexpr uint16_t FRC_FIXED_QUALITY_WORST = 65535;

// The block grid that covers a frame; (0, 0) for sizes that make no sense.
Point<int> GetMotionSize(const Point<int>& frameSize, const Point<int>& blockSize);
// The same grid in cells; (0, 0) unless the cell size divides the block size.
Point<int> GetFineSize(const Point<int>& frameSize, const Point<int>& blockSize, const Point<int>& cellSize);

// A vector and its quality for each block.
struct Motion {
    Motion() = default;
    // Stays empty if the two matrices differ in size.
    Motion(const Matrix<MotionVector>& ofVectors, const Matrix<uint16_t>& ofQualities, const Point<int>& ofBlock);

    const Matrix<MotionVector>& VectorFuc() const { return vectors; }
    const Matrix<uint16_t>& QualityFun() const { return qualities; }

    Matrix<MotionVector> vectors;
    Matrix<uint16_t> qualities;
    Point<int> blockSize{};
};

struct MotionMemory {
    bool Realloc(const Point<int>& maxFrameSize, const Point<int>& block);
    bool Resize(const Point<int>& motionSize, const Point<int>& block);
    void Clear();
    void Dealloc();

    Motion View() const { return {vectors, qualities, blockSize}; }
    const Matrix<MotionVector>& vector() const { return vectors; }
    const Matrix<uint16_t>& quality() const { return qualities; }

    MatrixMemory<MotionVector> vectors;
    MatrixMemory<uint16_t> qualities;
    Point<int> blockSize{};
};

// Two candidates for each block. The estimator puts what it found in `first` and the null vector in `second`.
struct MotionPair {
    MotionPair() = default;
    // Stays empty if the halves differ in geometry.
    MotionPair(const Motion& ofFirst, const Motion& ofSecond, const Point<int>& ofCell);

    // Stops with false at the first matrix whose size differs.
    bool CopyTo(const MotionPair& out) const;

    Motion first;
    Motion second;
    Point<int> cellSize{};
};

// The limits of the geometry that storage is allocated for.
struct MotionLimits {
    Point<int> maxFrameSize;
    Point<int> minBlockSize;
    Point<int> maxBlockSize;
    Point<int> minCellSize;
};

struct MotionPairMemory {
    bool Realloc(const MotionLimits& limits);
    bool Resize(const Point<int>& frameSize, const Point<int>& blockSize, const Point<int>& cell);
    void Clear();
    void Dealloc();

    MotionPair View() const { return {first.View(), second.View(), cellSize}; }

    MotionMemory first;
    MotionMemory second;
    Point<int> cellSize{};
};

// One direction of a frame pair's motion.
struct MotionField {
    bool Realloc(const Point<int>& maxFrameSize, const Point<int>& minBlockSize, const Point<int>& maxBlockSize,
                 const Point<int>& minCellSize);
    bool Resize(const Point<int>& frameSize, const Point<int>& blockSize, const Point<int>& cellSize);

    MotionMemory merged;  // per block, the better of the pair
    MotionPairMemory pair;
    MatrixMemory<MotionVector> cellVectors;  // refined
    MatrixMemory<int16_t> cellQuality;       // occlusion
};

// An element of the motion history.
struct FrameMotion {
    MotionField fwd;  // from the older frame to the newer
    MotionField bck;
    uint8_t indoorFlag = 0;  // the brightness jumps, so vectors keep to the small range
    int32_t histSad = 0;     // between the two frames' luma histograms
    int32_t localHistDiff0 = 0;
    int32_t localHistDiff1 = 0;
};
