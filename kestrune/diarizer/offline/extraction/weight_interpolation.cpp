#include "kestrune/diarizer/offline/extraction/weight_interpolation.hpp"

#include <algorithm>
#include <cmath>

namespace kestrune::diarizer {

WeightInterpolation::InterpolationCoefficients::InterpolationCoefficients(std::int64_t inputLength,
                                                                         std::int64_t outputLength)
    : outputLength(outputLength) {
    const auto count = static_cast<std::size_t>(std::max<std::int64_t>(outputLength, 0));
    lowerIndices.reserve(count);
    upperIndices.reserve(count);
    lowerWeights.reserve(count);
    upperWeights.reserve(count);
    const float scale = static_cast<float>(outputLength) / static_cast<float>(inputLength);
    const auto last = static_cast<float>(inputLength - 1);
    for (std::size_t i = 0; i < count; ++i) {
        float position = (static_cast<float>(i) + 0.5f) / scale - 0.5f;
        position = position <= 0 ? 0 : std::min(position, last);
        const float lower = std::floor(position);
        const auto lowerIndex = static_cast<std::int64_t>(lower);
        const std::int64_t upperIndex = std::min(inputLength - 1, lowerIndex + 1);
        const float fraction = position - lower;
        lowerIndices.push_back(lowerIndex);
        upperIndices.push_back(upperIndex);
        lowerWeights.push_back(1.0f - fraction);
        upperWeights.push_back(fraction);
        maxSourceIndex = std::max(maxSourceIndex, upperIndex);
    }
}

std::vector<float> WeightInterpolation::InterpolationCoefficients::interpolate(const std::vector<float>& input) const {
    if (input.empty() || outputLength <= 0) return {};
    std::vector<float> output(lowerIndices.size());
    for (std::size_t i = 0; i < output.size(); ++i) {
        output[i] = input[static_cast<std::size_t>(lowerIndices[i])] * lowerWeights[i] +
                    input[static_cast<std::size_t>(upperIndices[i])] * upperWeights[i];
    }
    return output;
}

}  // namespace kestrune::diarizer
