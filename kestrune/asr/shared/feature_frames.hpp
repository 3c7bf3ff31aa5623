// Inputs of the recognizers whose preprocessor model turns a scaled waveform into feature frames
// that an encoder takes at a fixed bucket length (Paraformer, SenseVoice).
#pragma once

#include <cstdint>
#include <span>

#include "platform/ml/multi_array.hpp"

namespace kestrune::asr {

// [1, N] single precision: each sample times `scale`.
platform::ml::MultiArray scaledWaveform(std::span<const float> audio, float scale);
// [1, bucket, width], zero-filled, holding the first `valid` frames of `features` ([1, T, width],
// read as contiguous values in row-major order).
platform::ml::MultiArray paddedFeatures(const platform::ml::MultiArray& features, std::int64_t valid,
                                        std::int64_t bucket, std::int64_t width);
// [1] 32-bit integer.
platform::ml::MultiArray int32Scalar(std::int64_t value);

}  // namespace kestrune::asr
