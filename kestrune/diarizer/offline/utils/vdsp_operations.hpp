// Two small routines on 32-bit float vectors that the diarizers share. Pure functions.
#pragma once

#include <span>
#include <vector>

namespace kestrune::diarizer {

struct VDSPOperations {
    VDSPOperations() = delete;

    // x scaled to unit length; a norm at or below 1e-12 counts as 1e-12, so zeros stay zeros
    // and a NaN anywhere gives all NaN.
    static std::vector<float> l2Normalize(std::span<const float> x);

    // ln(sum(exp(x))) without overflow, shifted by the first strictly largest element:
    // -inf for an empty vector, NaN when every element is -inf.
    static float logSumExp(std::span<const float> x);
};

}  // namespace kestrune::diarizer
