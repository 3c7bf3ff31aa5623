// The window geometry and decoder constants of one Parakeet Unified model variant, the encoder
// precisions, and the feature providers that hand inputs to the three models:
//   encoder          "mel" [1, melFeatures, frames], "mel_length" [1] -> "encoder" [1, H, T],
//                    "encoder_length";
//   decoder          "targets" [1, 1], "target_length" [1], "h_in", "c_in"
//                    [decoderLayers, 1, decoderHidden] -> "decoder", "h_out", "c_out";
//   joint decision   "encoder_step" [1, H, 1], "decoder_step" -> "token_id", "token_prob".
//
//   UnifiedConfig config{70, 7, 7, 16000, 1280, 128, 2, 640, 1024, 10};
//   config.latencyMs();      // 1120
//   config.windowSamples();  // 107520
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "kestrune/shared/model_options.hpp"
#include "platform/ml/feature_provider.hpp"

namespace kestrune::asr {

struct UnifiedConfig {
    std::int64_t leftFrames = 0;     // encoder frames of left context in every window
    std::int64_t chunkFrames = 0;    // new frames decoded per window
    std::int64_t rightFrames = 0;    // look-ahead frames after the chunk
    std::int64_t sampleRate = 0;
    std::int64_t frameSamples = 0;   // samples per encoder frame
    std::int64_t melFeatures = 0;
    std::int64_t decoderLayers = 0;
    std::int64_t decoderHidden = 0;
    std::int64_t blankIdx = 0;
    std::int64_t maxSymbolsPerFrame = 0;

    // "70_7_7": names the streaming encoder of this geometry.
    std::string contextSuffix() const;
    std::int64_t windowSamples() const { return (leftFrames + chunkFrames + rightFrames) * frameSamples; }
    std::int64_t chunkSamples() const { return chunkFrames * frameSamples; }
    std::int64_t rightSamples() const { return rightFrames * frameSamples; }
    std::int64_t latencyMs() const { return (chunkFrames + rightFrames) * frameSamples * 1000 / sampleRate; }

    // The geometry of a published variant: 70 frames of left context, 16 kHz, 80 ms frames,
    // 128 mel bins, a 2 x 640 prediction network, blank 1024, at most 10 tokens a frame.
    static UnifiedConfig published(std::int64_t chunkFrames, std::int64_t rightFrames);

    bool operator==(const UnifiedConfig&) const = default;
};

inline constexpr std::array<UnifiedEncoderPrecision, 2> allUnifiedEncoderPrecisions = {UnifiedEncoderPrecision::int8,
                                                                                       UnifiedEncoderPrecision::fp16};
// Only the exact raw value matches ("FP16" does not).
std::optional<UnifiedEncoderPrecision> unifiedEncoderPrecision(std::string_view rawValue);

// The providers are built for every model call, so their lookups tell names apart by length and
// first letter instead of comparing whole strings.
class UnifiedEncoderFeatureProvider : public platform::ml::FeatureProvider {
public:
    UnifiedEncoderFeatureProvider(platform::ml::MultiArray mel, platform::ml::MultiArray melLength)
        : mel_(std::move(mel)), melLength_(std::move(melLength)) {}
    std::set<std::string> featureNames() const override;
    std::optional<platform::ml::FeatureValue> featureValue(const std::string& name) const override;

private:
    platform::ml::FeatureValue mel_, melLength_;
};

class UnifiedDecoderFeatureProvider : public platform::ml::FeatureProvider {
public:
    UnifiedDecoderFeatureProvider(platform::ml::MultiArray targets, platform::ml::MultiArray targetLength,
                                  platform::ml::MultiArray hIn, platform::ml::MultiArray cIn)
        : hIn_(std::move(hIn)), cIn_(std::move(cIn)), targets_(std::move(targets)), targetLength_(std::move(targetLength)) {}
    std::set<std::string> featureNames() const override;
    std::optional<platform::ml::FeatureValue> featureValue(const std::string& name) const override;

private:
    platform::ml::FeatureValue hIn_, cIn_, targets_, targetLength_;
};

class UnifiedJointDecisionFeatureProvider : public platform::ml::FeatureProvider {
public:
    UnifiedJointDecisionFeatureProvider(platform::ml::MultiArray encoderStep, platform::ml::MultiArray decoderStep)
        : encoderStep_(std::move(encoderStep)), decoderStep_(std::move(decoderStep)) {}
    std::set<std::string> featureNames() const override;
    std::optional<platform::ml::FeatureValue> featureValue(const std::string& name) const override;

private:
    platform::ml::FeatureValue encoderStep_, decoderStep_;
};

}  // namespace kestrune::asr
