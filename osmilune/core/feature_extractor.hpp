// The mel spectrogram component: one window of 16 kHz samples in, its log-mel spectrogram
// out, computed by the "MelSpectrogram" model.
//
//   FeatureExtractor extractor;
//   extractor.loadModel(folder / "MelSpectrogram.mlmodelc", ComputeUnits::cpuAndGPU, false);
//   auto mel = extractor.logMelSpectrogram(window, stopToken);   // [1, nMels, 1, frames]
//
// Sizes come from the loaded model's description and are absent without a model. Concurrent
// windows may share one extractor.
#pragma once

#include "osmilune/core/whisper_ml_model.hpp"
#include "platform/ml/multi_array.hpp"

#include <cstdint>
#include <optional>
#include <stop_token>

namespace osmilune {

class FeatureExtracting {
public:
    virtual ~FeatureExtracting() = default;
    virtual std::optional<std::int64_t> melCount() const = 0;
    virtual std::optional<std::int64_t> windowSamples() const = 0;
    // Absent when the model gives no spectrogram. Throws WhisperError, the model's error, or
    // tarvenic::hub::CancellationError when stopped before the model runs.
    virtual std::optional<platform::ml::MultiArray> logMelSpectrogram(const platform::ml::MultiArray& audio,
                                                                      std::stop_token stopToken = {}) = 0;
};

class FeatureExtractor : public FeatureExtracting, public WhisperMLModel {
public:
    std::optional<std::int64_t> melCount() const override;       // output "melspectrogram_features", dim 1
    std::optional<std::int64_t> windowSamples() const override;  // input "audio", dim 0
    std::optional<platform::ml::MultiArray> logMelSpectrogram(const platform::ml::MultiArray& audio,
                                                              std::stop_token stopToken = {}) override;
};

}  // namespace osmilune
