// The audio encoder component: one window's log-mel spectrogram in, the encoder embeddings
// the text decoder attends to out, computed by the "AudioEncoder" model.
//
//   AudioEncoder encoder;
//   encoder.loadModel(folder / "AudioEncoder.mlmodelc", ComputeUnits::cpuAndNeuralEngine, false);
//   auto embeds = encoder.encodeFeatures(mel, stopToken);   // [1, embedSize, 1, sequenceLength]
//
// Sizes come from the loaded model's description and are absent without a model. Concurrent
// windows may share one encoder.
#pragma once

#include "osmilune/core/whisper_ml_model.hpp"
#include "platform/ml/multi_array.hpp"

#include <cstdint>
#include <optional>
#include <stop_token>

namespace osmilune {

class AudioEncoding {
public:
    virtual ~AudioEncoding() = default;
    virtual std::optional<std::int64_t> embedSize() const = 0;
    // Absent when the model gives no embeddings. Throws WhisperError, the model's error, or
    // tarvenic::hub::CancellationError when stopped before the model runs.
    virtual std::optional<platform::ml::MultiArray> encodeFeatures(const platform::ml::MultiArray& features,
                                                                   std::stop_token stopToken = {}) = 0;
};

class AudioEncoder : public AudioEncoding, public WhisperMLModel {
public:
    std::optional<std::int64_t> embedSize() const override;  // output "encoder_output_embeds", dim 1
    std::optional<std::int64_t> sequenceLength() const;      // output "encoder_output_embeds", dim 3
    std::optional<platform::ml::MultiArray> encodeFeatures(const platform::ml::MultiArray& features,
                                                           std::stop_token stopToken = {}) override;
};

}  // namespace osmilune
