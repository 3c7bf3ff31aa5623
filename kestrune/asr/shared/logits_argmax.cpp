#include "kestrune/asr/shared/logits_argmax.hpp"

#include <cstddef>

#include "platform/ml/float16.hpp"

namespace kestrune::asr {
namespace {

std::int64_t indexOfMaximum(const float* row, std::int64_t count) {
    std::int64_t best = 0;
    for (std::int64_t v = 1; v < count; ++v) {
        if (row[v] > row[best]) best = v;
    }
    return best;
}

}  // namespace

std::vector<std::int64_t> LogitsArgmax::argmaxPerFrame(const platform::ml::MultiArray& logits, std::int64_t frames) {
    std::vector<std::int64_t> result;
    if (frames <= 0) return result;
    result.reserve(static_cast<std::size_t>(frames));
    const std::int64_t vocabularySize = logits.shape()[2];
    const std::int64_t frameStep = logits.strides()[1];
    const float* data = nullptr;
    std::vector<float> widened;
    if (logits.dataType() == platform::ml::MultiArrayDataType::Float32) {
        data = static_cast<const float*>(logits.dataPointer());
    } else {
        // Only up to the last element searched: the last frame's padding may lie past the block.
        const std::int64_t count = (frames - 1) * frameStep + vocabularySize;
        const auto* halves = static_cast<const std::uint16_t*>(logits.dataPointer());
        widened.resize(static_cast<std::size_t>(count));
        for (std::int64_t i = 0; i < count; ++i) widened[i] = platform::ml::halfBitsToFloat(halves[i]);
        data = widened.data();
    }
    for (std::int64_t f = 0; f < frames; ++f) result.push_back(indexOfMaximum(data + f * frameStep, vocabularySize));
    return result;
}

}  // namespace kestrune::asr
