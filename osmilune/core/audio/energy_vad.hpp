// Voice activity by loudness: a frame is voiced when its root mean square exceeds a threshold.
#pragma once

#include "osmilune/core/audio/voice_activity_detector.hpp"
#include "osmilune/core/constants.hpp"

namespace osmilune {

class EnergyVAD : public VoiceActivityDetector {
public:
    // The engine's default: 16 kHz, 0.1 s frames, no overlap, threshold 0.02.
    EnergyVAD() : EnergyVAD(Constants::sampleRate, std::int64_t{1600}, std::int64_t{0}, 0.02f) {}
    EnergyVAD(std::int64_t sampleRate, std::int64_t frameLengthSamples, std::int64_t frameOverlapSamples,
              float energyThreshold);
    // Frame geometry in seconds, each product taken in single precision and truncated.
    // Throws std::invalid_argument when a product is not finite or out of range.
    EnergyVAD(std::int64_t sampleRate, float frameLength, float frameOverlap, float energyThreshold);

    float energyThreshold() const { return energyThreshold_; }
    std::vector<bool> voiceActivity(const std::vector<float>& samples) const override;

private:
    float energyThreshold_;
};

}  // namespace osmilune
