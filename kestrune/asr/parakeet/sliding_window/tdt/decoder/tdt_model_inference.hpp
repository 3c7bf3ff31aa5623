// Feeds the transducer's prediction and joint networks from buffers made once per decoding
// pass: the decoder projection is normalized into the joint's [1, 640, 1] step, and a joint
// step copies one encoder frame in and reads the decision from fixed output backings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kestrune/asr/parakeet/sliding_window/tdt/decoder/encoder_frame_view.hpp"
#include "kestrune/asr/parakeet/sliding_window/tdt/decoder/reusable_joint_input_provider.hpp"
#include "platform/ml/model.hpp"

namespace kestrune::asr {

struct TdtJointDecision {
    std::int64_t token = 0;
    float probability = 0;
    std::int64_t durationBin = 0;  // index into the duration bins
    std::optional<std::vector<std::int64_t>> topKIds;
    std::optional<std::vector<float>> topKLogits;
};

struct TdtModelInference {
    platform::ml::PredictionOptions predictionOptions;

    // Copies a [1, 1, 640] or [1, 640, 1] projection into the decoder step (a new aligned one
    // when none is given) and returns it.
    static platform::ml::MultiArray normalizeDecoderProjection(
        const platform::ml::MultiArray& projection,
        std::optional<platform::ml::MultiArray> destination = std::nullopt);

    // Frame timeIndex goes into the encoder step, then the joint network decides. The decoder
    // step must already hold the normalized projection; inputProvider is over both steps.
    TdtJointDecision runJointPrepared(const EncoderFrameView& encoderFrames, std::int64_t timeIndex,
                                      const platform::ml::Model& model, float* encoderDestination,
                                      std::int64_t encoderDestinationStride,
                                      const ReusableJointInputProvider& inputProvider,
                                      const platform::ml::MultiArray& tokenIdBacking,
                                      const platform::ml::MultiArray& tokenProbBacking,
                                      const platform::ml::MultiArray& durationBacking, bool needsTopK);

    // Absent when the provider has no multi-array of that name; another element type throws.
    static std::optional<std::vector<std::int64_t>> extractInt32Array(const platform::ml::FeatureProvider& provider,
                                                                      const std::string& key);
    static std::optional<std::vector<float>> extractFloat32Array(const platform::ml::FeatureProvider& provider,
                                                                 const std::string& key);
};

}  // namespace kestrune::asr
