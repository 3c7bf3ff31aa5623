#include "kestrune/asr/shared/feature_frames.hpp"

#include <algorithm>
#include <string>

#include "kestrune/shared/asr_error.hpp"
#include "platform/ml/tensor.hpp"

namespace kestrune::asr {

using platform::ml::MultiArray;
using DataType = platform::ml::MultiArrayDataType;

MultiArray scaledWaveform(std::span<const float> audio, float scale) {
    MultiArray waveform({1, std::int64_t(audio.size())}, DataType::Float32);
    std::transform(audio.begin(), audio.end(), waveform.data<float>(), [scale](float sample) { return sample * scale; });
    return waveform;
}

MultiArray paddedFeatures(const MultiArray& features, std::int64_t valid, std::int64_t bucket, std::int64_t width) {
    // The copy below reads `valid` frames of `width` values: a preprocessor whose frames are of
    // another width, or fewer, would be read past its end.
    const auto& shape = features.shape();
    if (shape.size() != 3 || shape[0] != 1 || shape[2] != width || valid < 0 || valid > shape[1] || valid > bucket) {
        throw ASRError::processingFailed("Preprocessor features " + platform::ml::shapeText(shape) + " do not hold " + std::to_string(valid) +
                                         " frames of " + std::to_string(width) + " values");
    }
    MultiArray speech({1, bucket, width}, DataType::Float32);
    const std::int64_t values = valid * width;
    float* target = speech.data<float>();
    if (features.dataType() == DataType::Float32 && features.isContiguous()) {
        std::copy_n(features.data<float>(), values, target);
    } else {
        for (std::int64_t i = 0; i < values; ++i) target[i] = float(features.value(i));
    }
    return speech;
}

MultiArray int32Scalar(std::int64_t value) {
    MultiArray array({1}, DataType::Int32);
    array.data<std::int32_t>()[0] = std::int32_t(value);
    return array;
}

MultiArray int32Scalar2D(std::int64_t value) {
    MultiArray array({1, 1}, DataType::Int32);
    array.data<std::int32_t>()[0] = std::int32_t(value);
    return array;
}

std::optional<MultiArray> outputArray(const platform::ml::FeatureProvider& output, const std::string& name) {
    const auto value = output.featureValue(name);
    if (!value || !value->multiArrayValue()) return std::nullopt;
    return *value->multiArrayValue();
}

}  // namespace kestrune::asr
