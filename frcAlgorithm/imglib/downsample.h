#pragma once

#include <cstdint>

#include "frcAlgorithm/common/memory/matrix.h"
#include "frcAlgorithm/common/memory/pyramid.h"

class Downsample2X {
public:
    // `line0` and `line1` are work lines for a filter that wants them; they may be null.
    virtual bool Process(const Matrix<uint8_t>& src, const Matrix<uint8_t>& dst, void* line0, void* line1) = 0;

protected:
    ~Downsample2X() = default;
};

namespace downsample2XSpaceTent {

// Reduces a plane by 4 on each axis, two pyramid levels at once, with the filter [1 3 3 1] / 8. Rows and
// columns beyond the source repeat its last. Process keeps no state, so threads may share the object.
class Downsample2XSpaceTent final : public Downsample2X {
public:
    bool Realloc(const Point<int>& maxSize);
    bool Process(const Matrix<uint8_t>& src, const Matrix<uint8_t>& dst, void* line0, void* line1) override;

private:
    MatrixMemory<uint8_t> work;
};

}  // namespace downsample2XSpaceTent

using downsample2XSpaceTent::Downsample2XSpaceTent;

// Fills levels 2 and 4 of a pyramid, the ones that motion estimation reads, from level 0.
struct Downsample {
    int Run() const;

    Downsample2X* downsampler;
    const Pyramid<uint8_t>* pyramid;
    void* lineA;
    void* lineB;
};
