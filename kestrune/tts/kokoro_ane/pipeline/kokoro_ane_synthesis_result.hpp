// What one Kokoro synthesis produced, and the joining of chunk results in order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kestrune/tts/kokoro_ane/pipeline/kokoro_ane_stage.hpp"

namespace kestrune::tts {

struct KokoroAneSynthesisResult {
    std::vector<float> samples;
    int sampleRate = 24000;
    int encoderTokens = 0;   // ids fed to the text encoder, boundary ids included
    int acousticFrames = 0;  // sum of the predicted durations
    KokoroAneStageTimings timings;
    std::vector<std::int32_t> inputIds;
    std::vector<std::int32_t> predictedDurations;
    std::optional<std::string> normalizedText;
    std::string phonemes;

    double durationSeconds() const { return double(samples.size()) / double(sampleRate); }

    // Samples, ids and durations end to end; counts and timings summed; the first result's rate
    // (24000 for none); no normalized text and no phonemes.
    static KokoroAneSynthesisResult concatenating(const std::vector<KokoroAneSynthesisResult>& results);
};

}  // namespace kestrune::tts
