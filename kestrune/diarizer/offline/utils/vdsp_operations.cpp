#include "kestrune/diarizer/offline/utils/vdsp_operations.hpp"

#include <cmath>
#include <limits>

namespace kestrune::diarizer {

std::vector<float> VDSPOperations::l2Normalize(std::span<const float> x) {
    std::vector<float> result(x.begin(), x.end());
    if (x.empty()) return result;
    float sumOfSquares = 0;
    for (const float v : x) sumOfSquares += v * v;
    const float norm = std::sqrt(sumOfSquares);
    constexpr float epsilon = 1e-12f;
    // Written so that a NaN norm stays NaN.
    const float scale = 1.0f / (norm <= epsilon ? epsilon : norm);
    for (float& v : result) v *= scale;
    return result;
}

float VDSPOperations::logSumExp(std::span<const float> x) {
    if (x.empty()) return -std::numeric_limits<float>::infinity();
    float maximum = x[0];
    for (const float v : x.subspan(1)) {
        if (v > maximum) maximum = v;
    }
    std::vector<float> shifted(x.begin(), x.end());
    for (float& v : shifted) v = std::exp(v + -maximum);
    float sum = 0;
    for (const float v : shifted) sum += v;
    return maximum + std::log(sum);
}

}  // namespace kestrune::diarizer
