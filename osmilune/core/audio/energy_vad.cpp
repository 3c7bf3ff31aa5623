#include "osmilune/core/audio/energy_vad.hpp"

#include "osmilune/core/audio/audio_processor.hpp"

#include <cmath>
#include <stdexcept>

namespace osmilune {

namespace {

std::int64_t samplesOf(float seconds, std::int64_t sampleRate) {
    const float product = seconds * static_cast<float>(sampleRate);
    if (!std::isfinite(product) || std::abs(product) >= 9.2e18f)
        throw std::invalid_argument("Frame geometry out of range");
    return static_cast<std::int64_t>(product);
}

}  // namespace

EnergyVAD::EnergyVAD(std::int64_t sampleRate, std::int64_t frameLengthSamples, std::int64_t frameOverlapSamples,
                     float energyThreshold)
    : VoiceActivityDetector(sampleRate, frameLengthSamples, frameOverlapSamples), energyThreshold_(energyThreshold) {}

EnergyVAD::EnergyVAD(std::int64_t sampleRate, float frameLength, float frameOverlap, float energyThreshold)
    : EnergyVAD(sampleRate, samplesOf(frameLength, sampleRate), samplesOf(frameOverlap, sampleRate),
                energyThreshold) {}

std::vector<bool> EnergyVAD::voiceActivity(const std::vector<float>& samples) const {
    if (samples.empty()) return {};
    const auto frames = static_cast<std::int64_t>(
        std::ceil(static_cast<double>(samples.size()) / static_cast<double>(frameLengthSamples())));
    return AudioProcessor::calculateVoiceActivityInChunks(samples, frames, frameLengthSamples(),
                                                          frameOverlapSamples(), energyThreshold_);
}

}  // namespace osmilune
