// The recurrent state of the unified voice-activity model, carried from one 4096-sample chunk
// to the next, and the outcome of one chunk.
#pragma once

#include <vector>

namespace kestrune {

struct VadState {
    static constexpr std::size_t contextLength = 64;

    std::vector<float> hiddenState;
    std::vector<float> cellState;
    std::vector<float> context;  // the last samples of the previous chunk

    static VadState initial() {
        return {std::vector<float>(128, 0.0f), std::vector<float>(128, 0.0f), std::vector<float>(contextLength, 0.0f)};
    }
    bool operator==(const VadState&) const = default;
};

struct VadResult {
    float probability = 0;
    bool isVoiceActive = false;  // probability >= the detector's threshold
    double processingTime = 0;   // seconds spent on the chunk
    VadState outputState;        // pass with the next chunk
};

}  // namespace kestrune
