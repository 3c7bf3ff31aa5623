// One accepted local speaker of one segmentation window: its frame mask, where it speaks, its
// speaker embedding and that embedding's PLDA feature. A plain value.
#pragma once

#include <cstdint>
#include <vector>

namespace kestrune::diarizer {

struct TimedEmbedding {
    std::int64_t chunkIndex = 0;
    std::int64_t speakerIndex = 0;   // column of the window's speaker weights
    std::int64_t startFrame = 0;     // first frame above 0.001 (0 when none)
    std::int64_t endFrame = 0;       // last such frame, inclusive (startFrame when none)
    std::vector<float> frameWeights; // the embedded mask, at segmentation resolution
    double startTime = 0;            // seconds from the start of the recording
    double endTime = 0;
    std::vector<float> embedding256;
    std::vector<double> rho128;

    bool operator==(const TimedEmbedding&) const = default;
};

}  // namespace kestrune::diarizer
