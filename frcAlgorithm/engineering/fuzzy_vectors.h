#pragma once

#include "frcAlgorithm/dag/parameter_node.h"
#include "frcAlgorithm/engineering/cell_grid.h"

struct FuzzyVectorParams {
    bool IsValid() const { return AllSet(fuzzyVecPrev, fuzzyVecNext, fwdVectors, bckVectors, fuzzyFactor); }

    MotionVector* fuzzyVecPrev;  // both with a replicated border of one cell, and read by the GPU
    MotionVector* fuzzyVecNext;
    const MotionVector* fwdVectors;
    const MotionVector* bckVectors;
    const uint16_t* fuzzyFactor;
    int16_t alpha;
    int width;
    int height;
};

// Blends each cell's forward vector toward its negated backward one, and splits the result at `alpha` into the way
// to the previous frame and the way to the next. Returns the result of the bounded copies.
int FuzzyMotionVector(const FuzzyVectorParams& p);

class CFuzzyMotionVector : public CParameterNode<FuzzyVectorParams> {
public:
    CFuzzyMotionVector() : CParameterNode("CFuzzyMotionVector") {}
    int Process() override;
};
