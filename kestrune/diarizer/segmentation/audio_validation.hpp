// Checks the online diarizer makes before it trusts a block of 16 kHz samples or an embedding.
#pragma once

#include <span>
#include <vector>

#include "kestrune/diarizer/core/audio_validation_result.hpp"

namespace kestrune::diarizer {

struct AudioValidation {
    // Issues in this order: shorter than a second, no samples, RMS below 0.01.
    static AudioValidationResult validateAudio(std::span<const float> samples);
    // Not empty, every value finite, L2 norm strictly above 0.1.
    static bool validateEmbedding(const std::vector<float>& embedding);
};

}  // namespace kestrune::diarizer
