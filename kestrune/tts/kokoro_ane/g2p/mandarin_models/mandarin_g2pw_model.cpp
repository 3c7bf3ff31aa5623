#include "kestrune/tts/kokoro_ane/g2p/mandarin_models/mandarin_g2pw_model.hpp"

#include <cstring>
#include <limits>

#include "platform/ml/feature_provider.hpp"
#include "platform/ml/multi_array.hpp"

namespace kestrune::tts {
namespace {

using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;

std::string shapeText(const std::vector<std::int64_t>& shape) {
    std::string text = "[";
    for (std::size_t i = 0; i < shape.size(); ++i) text += (i == 0 ? "" : ", ") + std::to_string(shape[i]);
    return text + "]";
}

MultiArray makeInt32Array(const std::vector<std::int32_t>& values, const std::vector<std::int64_t>& shape) {
    std::int64_t count = 1;
    for (std::int64_t size : shape) count *= size;
    if (count != static_cast<std::int64_t>(values.size()))
        throw MandarinG2pwModel::InferenceError::shapeMismatch("expected " + std::to_string(count) +
                                                               " elements for shape " + shapeText(shape) + ", got " +
                                                               std::to_string(values.size()));
    MultiArray array(shape, MultiArrayDataType::Int32);
    std::memcpy(array.data<std::int32_t>(), values.data(), values.size() * sizeof(std::int32_t));
    return array;
}

// The scores in logical order, whatever the element type and strides.
std::vector<float> flatten(const MultiArray& array) {
    const auto count = array.count();
    if (array.dataType() == MultiArrayDataType::Float32 && array.isContiguous()) {
        const float* data = array.data<float>();
        return std::vector<float>(data, data + count);
    }
    std::vector<float> scores(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) scores[static_cast<std::size_t>(i)] = static_cast<float>(array.value(i));
    return scores;
}

}  // namespace

std::map<std::int64_t, std::string> MandarinG2pwModel::disambiguate(const std::vector<std::string>& chars,
                                                                     const std::vector<std::int64_t>& targets) const {
    std::map<std::int64_t, std::string> answers;
    if (targets.empty()) return answers;
    const auto encoded = tokenizer_.encode(chars, maxLength_);
    for (std::int64_t position : targets) {
        if (position < 0 || position >= static_cast<std::int64_t>(chars.size()) ||
            position >= static_cast<std::int64_t>(encoded.tokenPositionForChar.size()))
            continue;
        const auto* candidates = catalog_.candidates(chars[static_cast<std::size_t>(position)]);
        if (candidates == nullptr || candidates->empty()) continue;
        const auto scores =
            runOne(encoded, static_cast<std::int32_t>(encoded.tokenPositionForChar[static_cast<std::size_t>(position)]));
        int chosen = candidates->front();
        float best = -std::numeric_limits<float>::infinity();
        for (int candidate : *candidates) {
            if (candidate < 0 || candidate >= static_cast<int>(scores.size())) continue;
            // Strictly greater: the earlier candidate wins a tie and NaN never wins.
            if (scores[static_cast<std::size_t>(candidate)] > best) {
                best = scores[static_cast<std::size_t>(candidate)];
                chosen = candidate;
            }
        }
        if (auto reading = catalog_.bopomofo(chosen)) answers[position] = std::move(*reading);
    }
    return answers;
}

std::vector<float> MandarinG2pwModel::runOne(const MandarinBertTokenizer::Encoded& encoded,
                                             std::int32_t targetPosition) const {
    const auto length = static_cast<std::int64_t>(encoded.inputIds.size());
    platform::ml::DictionaryFeatureProvider input;
    input.set("input_ids", makeInt32Array(encoded.inputIds, {1, length}));
    input.set("attention_mask", makeInt32Array(encoded.attentionMask, {1, length}));
    input.set("token_type_ids", makeInt32Array(encoded.tokenTypeIds, {1, length}));
    input.set("target_position", makeInt32Array({targetPosition}, {1}));
    const auto output = model_->prediction(input);
    const auto logits = output ? output->featureValue("logits") : std::nullopt;
    const MultiArray* array = logits ? logits->multiArrayValue() : nullptr;
    if (array == nullptr) throw InferenceError::missingOutput("logits");
    return flatten(*array);
}

}  // namespace kestrune::tts
