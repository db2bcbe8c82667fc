// What the previous frame pair's vectors suggest for a block. Vectors are in whole pixels.
#pragma once

#include "frcAlgorithm/common/memory/matrix.h"
#include "frcAlgorithm/motion/motion_vector.h"

// The coherence of a vector is the summed weight of its neighbours, itself included, that lie within about
// 3.5 pixels of it. With r the radius of the window (1 or 2), `field` is the interior of a field padded by 2r;
// the map is written to `storage` with a border of r, and its interior returned.
Matrix<uint16_t> VectorCoherence3x3(const Matrix<MotionVector>& field, uint16_t* storage);
Matrix<uint16_t> VectorCoherence5x5Neon(const Matrix<MotionVector>& field, uint16_t* storage);

// For each of four blocks in a row: a coherent vector from close by, and one that differs from it.
struct TemporalPicks {
    MotionVector first[QUAD];
    MotionVector second[QUAD];
};

TemporalPicks PickTemporal3x3(const Matrix<MotionVector>& field, const Matrix<uint16_t>& coherence,
                              Point<int> firstBlock);
TemporalPicks PickTemporal5x5(const Matrix<MotionVector>& field, const Matrix<uint16_t>& coherence,
                              Point<int> firstBlock);
