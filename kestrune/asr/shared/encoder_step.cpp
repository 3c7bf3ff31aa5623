#include "kestrune/asr/shared/encoder_step.hpp"

#include "kestrune/shared/asr_error.hpp"
#include "platform/ml/tensor.hpp"

namespace kestrune::asr {

using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;

void requireFrames(const MultiArray& array, const std::string& name) {
    const auto& shape = array.shape();
    if (shape.size() == 3 && shape[0] == 1) return;
    throw ASRError::processingFailed(name + " of shape " + platform::ml::shapeText(shape) + " is not [1, hidden, frames]");
}

MultiArray encoderFrame(const MultiArray& encoded, std::int64_t t) {
    requireFrames(encoded, "Encoder output");
    if (t < 0 || t >= encoded.shape()[2])
        throw ASRError::processingFailed("Encoder output has no frame " + std::to_string(t) + " (it has " +
                                         std::to_string(encoded.shape()[2]) + ")");
    const std::int64_t width = encoded.shape()[1];
    MultiArray step({1, width, 1}, MultiArrayDataType::Float32);
    float* out = step.data<float>();
    const auto& strides = encoded.strides();
    const std::int64_t base = t * strides[2];
    switch (encoded.dataType()) {
    case MultiArrayDataType::Float32: {
        const float* in = encoded.data<float>();
        for (std::int64_t h = 0; h < width; ++h) out[h] = in[base + h * strides[1]];
        break;
    }
    case MultiArrayDataType::Float16: {
        const auto* in = encoded.data<platform::ml::Float16>();
        for (std::int64_t h = 0; h < width; ++h) out[h] = float(in[base + h * strides[1]]);
        break;
    }
    default:
        for (std::int64_t h = 0; h < width; ++h) out[h] = float(encoded.valueAt({0, h, t}));
    }
    return step;
}

}  // namespace kestrune::asr
