// Inputs of the recognizers whose preprocessor model turns a scaled waveform into feature frames
// that an encoder takes at a fixed bucket length (Paraformer, SenseVoice), and the small model
// inputs and outputs every recognizer passes around.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/ml/feature_provider.hpp"
#include "platform/ml/multi_array.hpp"

namespace kestrune::asr {

// [1, N] single precision: each sample times `scale`.
platform::ml::MultiArray scaledWaveform(std::span<const float> audio, float scale);
// [1, bucket, width], zero-filled, holding the first `valid` frames of `features` ([1, T, width],
// read as contiguous values in row-major order). Throws ASRError when `features` has another shape
// or fewer than `valid` frames, or `valid` exceeds the bucket.
platform::ml::MultiArray paddedFeatures(const platform::ml::MultiArray& features, std::int64_t valid,
                                        std::int64_t bucket, std::int64_t width);
// [1] 32-bit integer.
platform::ml::MultiArray int32Scalar(std::int64_t value);
// [1, 1] 32-bit integer (a decoder's token input).
platform::ml::MultiArray int32Scalar2D(std::int64_t value);

// The named output as an array; none when it is missing or not an array.
std::optional<platform::ml::MultiArray> outputArray(const platform::ml::FeatureProvider& output,
                                                    const std::string& name);

}  // namespace kestrune::asr
