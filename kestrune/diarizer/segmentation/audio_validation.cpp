#include "kestrune/diarizer/segmentation/audio_validation.hpp"

#include "kestrune/shared/asr_constants.hpp"

#include <cmath>

namespace kestrune::diarizer {

AudioValidationResult AudioValidation::validateAudio(std::span<const float> samples) {
    AudioValidationResult result;
    result.durationSeconds = static_cast<float>(samples.size()) / static_cast<float>(ASRConstants::sampleRate);
    if (result.durationSeconds < 1.0f) result.issues.push_back("Audio too short (minimum 1 second)");
    if (samples.empty()) result.issues.push_back("No audio data");
    double sum = 0;
    for (float sample : samples) sum += static_cast<double>(sample) * sample;
    const double rms = samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
    if (rms < 0.01) result.issues.push_back("Audio too quiet or silent");
    result.isValid = result.issues.empty();
    return result;
}

bool AudioValidation::validateEmbedding(const std::vector<float>& embedding) {
    if (embedding.empty()) return false;
    float sum = 0;
    for (float value : embedding) {
        if (!std::isfinite(value)) return false;
        sum += value * value;
    }
    return std::sqrt(sum) > 0.1f;
}

}  // namespace kestrune::diarizer
