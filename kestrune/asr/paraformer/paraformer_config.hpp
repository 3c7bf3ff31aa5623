// The fixed numbers of the Paraformer (Chinese, continuous integrate-and-fire) model set and its
// precision choice.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace kestrune::asr {

struct ParaformerConfig {
    static constexpr int featureDim = 560;  // values per feature frame
    static constexpr int encoderDim = 512;  // values per encoder frame
    static constexpr std::array<int, 5> encoderBuckets = {128, 256, 512, 1024, 1800};
    static constexpr int decoderEncFrames = 512;  // encoder frames the decoder takes; longer input is cut
    static constexpr int decoderMaxTokens = 128;
    static constexpr int blankId = 0;
    static constexpr int sosId = 1;
    static constexpr int eosId = 2;
    static constexpr float cifThreshold = 1.0f;
    static constexpr float cifTailThreshold = 0.45f;
    static constexpr int sampleRate = 16000;
    static constexpr float waveformScale = 32768.0f;

    // The first bucket at least `frames` long; 1800 when none is.
    static int pickEncoderBucket(int frames);
};

enum class ParaformerPrecision { fp16, int8 };
std::string_view rawValue(ParaformerPrecision precision);  // "fp16", "int8"
// Only the exact raw value matches.
std::optional<ParaformerPrecision> paraformerPrecision(std::string_view rawValue);

}  // namespace kestrune::asr
