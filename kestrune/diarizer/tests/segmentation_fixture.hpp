// Segmentation results built by hand, for the stages that read them.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "kestrune/diarizer/offline/segmentation/segmentation_output.hpp"

namespace kestrune::diarizer::testing {

// One window per entry of `windows` (frames x local speakers); window i starts at offsets[i], or
// at 2 s steps when no offsets are given.
inline SegmentationOutput segmentationOf(std::vector<std::vector<std::vector<float>>> windows, double frameDuration,
                                         std::vector<double> offsets = {}) {
    SegmentationOutput output;
    output.numChunks = static_cast<std::int64_t>(windows.size());
    output.numFrames = windows.empty() ? 0 : static_cast<std::int64_t>(windows.front().size());
    output.frameDuration = frameDuration;
    if (offsets.empty()) {
        for (std::size_t i = 0; i < windows.size(); ++i) offsets.push_back(2.0 * static_cast<double>(i));
    }
    output.chunkOffsets = std::move(offsets);
    output.speakerWeights = std::move(windows);
    return output;
}

}  // namespace kestrune::diarizer::testing
