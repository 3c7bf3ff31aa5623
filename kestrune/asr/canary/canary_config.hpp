// The fixed numbers of the Canary encoder-decoder model set, its precision choice and the
// decoder prompt every window starts with. Constant data only.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "kestrune/shared/model_options.hpp"

namespace kestrune {

inline constexpr std::array<CanaryPrecision, 3> allCanaryPrecisions = {CanaryPrecision::int4, CanaryPrecision::fp16,
                                                                      CanaryPrecision::int8};
std::string_view rawValue(CanaryPrecision precision);  // "int4", "fp16", "int8"
// Only the exact raw value matches ("FP16" does not).
std::optional<CanaryPrecision> canaryPrecision(std::string_view rawValue);

struct CanaryConfig {
    static constexpr int sampleRate = 16000;
    static constexpr int maxSamples = 240000;  // one 15 s window; the preprocessor's input length
    static constexpr double chunkOverlapSeconds = 3.0;
    static constexpr int chunkOverlapSamples = 48000;  // windows start 192,000 samples apart
    static constexpr int melDim = 128;
    static constexpr int melFrames = 1501;
    static constexpr int encoderHidden = 1024;
    static constexpr int encoderFrames = 188;
    static constexpr int maxDecoderSteps = 128;  // decoder length when the model declares none
    static constexpr int vocabSize = 16384;
    static constexpr int eosId = 3;
    static constexpr int padId = 2;
    static constexpr int bosId = 4;
    // English speech to English text with punctuation and capitals.
    static const std::vector<std::int32_t>& promptEnTranscribePnc();
};

}  // namespace kestrune
