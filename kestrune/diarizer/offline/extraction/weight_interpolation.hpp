// Linear resampling of a frame mask to another length, with the sample centres of both grids
// aligned and the end values held. Built once per pair of lengths, applied to any number of masks.
#pragma once

#include <cstdint>
#include <vector>

namespace kestrune::diarizer {

struct WeightInterpolation {
    WeightInterpolation() = delete;

    struct InterpolationCoefficients {
        // Both lengths at least 1.
        InterpolationCoefficients(std::int64_t inputLength, std::int64_t outputLength);

        std::vector<std::int64_t> lowerIndices;
        std::vector<std::int64_t> upperIndices;
        std::vector<float> lowerWeights;
        std::vector<float> upperWeights;
        std::int64_t maxSourceIndex = 0;
        std::int64_t outputLength = 0;

        // `input` holds more than maxSourceIndex values; an empty input gives an empty list.
        std::vector<float> interpolate(const std::vector<float>& input) const;
    };
};

}  // namespace kestrune::diarizer
