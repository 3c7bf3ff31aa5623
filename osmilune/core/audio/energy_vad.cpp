#include "osmilune/core/audio/energy_vad.hpp"

#include "osmilune/core/audio/audio_processor.hpp"
#include "platform/base/sample_count.hpp"

#include <cmath>
#include <stdexcept>

namespace osmilune {

namespace {

// A frame length that is no number of seconds is the caller's mistake, not a length.
std::int64_t samplesOf(float seconds, std::int64_t sampleRate) {
    if (!std::isfinite(seconds)) throw std::invalid_argument("Frame geometry out of range");
    return platform::sampleCount(seconds, static_cast<float>(sampleRate));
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

// Declared with the processor's other measures; defined here, beside the detector it runs, so
// that the processor does not reach up to the detector built on it.
std::vector<std::pair<std::int64_t, std::int64_t>> AudioProcessor::calculateNonSilentChunks(
    const std::vector<float>& samples) {
    return EnergyVAD().calculateActiveChunks(samples);
}

}  // namespace osmilune
