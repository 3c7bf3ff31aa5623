// The Cohere pipeline's greedy decoder over a model whose key-value cache is passed in and out.
#include <algorithm>
#include <cstring>
#include <limits>
#include <set>

#include "kestrune/asr/cohere/cohere_pipeline.hpp"
#include "kestrune/asr/shared/feature_frames.hpp"
#include "platform/ml/finite_values.hpp"

namespace kestrune::asr {
namespace {

using platform::ml::DictionaryFeatureProvider;
using platform::ml::MultiArray;
using DataType = platform::ml::MultiArrayDataType;

constexpr float maskedOut = -10000.0f;
constexpr float banned = -1e9f;
constexpr int promptLength = 10;

// Positions [from, count) of a 1 x 1 x 1 x count mask hold the masked value.
MultiArray maskArray(std::int64_t count, std::int64_t from, DataType dtype) {
    MultiArray mask({1, 1, 1, count}, dtype);
    CoherePipeline::zeroFill(mask);
    from = std::clamp<std::int64_t>(from, 0, count);
    switch (dtype) {
    case DataType::Float16:
        std::fill(mask.data<std::uint16_t>() + from, mask.data<std::uint16_t>() + count,
                  platform::ml::floatToHalfBits(maskedOut));
        break;
    case DataType::Float32: std::fill(mask.data<float>() + from, mask.data<float>() + count, maskedOut); break;
    default:
        for (std::int64_t i = from; i < count; ++i) mask.setValue(i, maskedOut);
    }
    return mask;
}

std::string cacheName(const char* kind, int layer) { return std::string(kind) + "_cache_" + std::to_string(layer); }

}  // namespace

MultiArray CoherePipeline::buildCrossAttentionMask(std::int64_t encoderSeqLen, std::int64_t encoderValid, DataType dtype) {
    return maskArray(encoderSeqLen, std::min(encoderSeqLen, encoderValid), dtype);
}

MultiArray CoherePipeline::buildSelfAttentionMask(std::int64_t step, bool useStatic, DataType dtype) {
    if (useStatic) return maskArray(CohereAsrConfig::maxSeqLen, step + 1, dtype);
    return maskArray(step + 1, step + 1, dtype);
}

void CoherePipeline::zeroFill(const MultiArray& array) {
    if (array.isContiguous()) {
        std::memset(array.dataPointer(), 0, std::size_t(array.count()) * platform::ml::elementSize(array.dataType()));
        return;
    }
    array.fill(0);
}

std::vector<float> CoherePipeline::copyLogitsFloat32(const MultiArray& array) {
    std::vector<float> scores(std::size_t(array.count()));
    if (array.isContiguous() && array.dataType() == DataType::Float16) {
        platform::ml::convertHalfToFloat(array.data<std::uint16_t>(), scores.data(), scores.size());
    } else if (array.isContiguous() && array.dataType() == DataType::Float32) {
        std::copy_n(array.data<float>(), scores.size(), scores.begin());
    } else {
        scores = array.toFloats();
    }
    return scores;
}

void CoherePipeline::applyRepetitionPenalty(std::vector<float>& scores, const std::vector<std::int64_t>& history,
                                            float penalty) {
    if (penalty == 1.0f || history.empty()) return;
    for (const auto id : std::set<std::int64_t>(history.begin(), history.end())) {
        if (id < 0 || id >= std::int64_t(scores.size())) continue;
        float& score = scores[std::size_t(id)];
        score = score >= 0 ? score / penalty : score * penalty;
    }
}

void CoherePipeline::applyNoRepeatNgram(std::vector<float>& scores, const std::vector<std::int64_t>& history, int n) {
    if (n < 1) return;
    const std::size_t k = std::size_t(n - 1);
    if (history.size() < k) return;
    const auto ban = [&](std::int64_t id) {
        if (id >= 0 && id < std::int64_t(scores.size())) scores[std::size_t(id)] = banned;
    };
    if (n == 1) {
        for (const auto id : history) ban(id);
        return;
    }
    const auto suffix = history.end() - std::ptrdiff_t(k);
    for (std::size_t i = 0; i + k < history.size(); ++i)
        if (std::equal(suffix, history.end(), history.begin() + std::ptrdiff_t(i))) ban(history[i + k]);
}

std::vector<std::int64_t> CoherePipeline::decodeCacheExternal(const MultiArray& encoderHidden,
                                                              std::int64_t encoderValidFrames,
                                                              CohereAsrConfig::Language language, int maxNewTokens,
                                                              float repetitionPenalty, int noRepeatNgram,
                                                              const platform::ml::Model& decoder,
                                                              bool useStaticSelfMask) const {
    const std::int64_t limit = std::min<std::int64_t>(std::int64_t(maxNewTokens) + promptLength, CohereAsrConfig::maxSeqLen);
    if (limit < 0) throw CohereAsrError::invalidInput("maxNewTokens must be at least -10, got " + std::to_string(maxNewTokens));
    if (encoderHidden.shape().size() < 2)
        throw CohereAsrError::encodingFailed("Encoder output 'hidden_states' has fewer than two dimensions");
    std::vector<std::int64_t> generated;
    if (limit == 0) return generated;

    DataType cacheType = DataType::Float16;
    if (const auto* input = decoder.modelDescription().input("k_cache_0"); input && input->multiArrayConstraint)
        cacheType = input->multiArrayConstraint->dataType;
    DictionaryFeatureProvider inputs;
    const std::vector<std::int64_t> cacheShape = {1, CohereAsrConfig::numDecoderHeads, CohereAsrConfig::maxSeqLen,
                                                  CohereAsrConfig::headDim};
    for (int layer = 0; layer < CohereAsrConfig::numDecoderLayers; ++layer) {
        for (const char* kind : {"k", "v"}) {
            MultiArray cache(cacheShape, cacheType);
            zeroFill(cache);
            inputs.set(cacheName(kind, layer), cache);
        }
    }
    inputs.set("encoder_hidden_states", encoderHidden);
    inputs.set("cross_attention_mask", buildCrossAttentionMask(encoderHidden.shape()[1], encoderValidFrames, cacheType));

    const auto prompt = CohereAsrConfig::promptSequence(language);
    std::vector<std::int64_t> history;
    std::int64_t toFeed = prompt[0];
    for (std::int64_t step = 0;; ++step) {
        inputs.set("input_id", int32Scalar2D(toFeed));
        inputs.set("position_id", int32Scalar2D(step));
        inputs.set("attention_mask", buildSelfAttentionMask(step, useStaticSelfMask, cacheType));
        const auto output = platform::ml::finitePrediction(decoder, inputs);
        const auto logits = output->featureValue("logits");
        if (!logits || !logits->multiArrayValue()) throw CohereAsrError::decodingFailed("Decoder output missing 'logits'");
        auto scores = copyLogitsFloat32(*logits->multiArrayValue());
        applyRepetitionPenalty(scores, history, repetitionPenalty);
        applyNoRepeatNgram(scores, history, noRepeatNgram);
        std::int64_t candidate = 0;
        float best = -std::numeric_limits<float>::infinity();
        for (std::size_t i = 0; i < scores.size(); ++i) {
            if (scores[i] > best) {
                best = scores[i];
                candidate = std::int64_t(i);
            }
        }
        history.push_back(toFeed);
        const bool prompting = step < promptLength - 1;
        if (!prompting) {
            if (candidate == CohereAsrConfig::SpecialTokens::eosToken) return generated;
            generated.push_back(candidate);
        }
        for (int layer = 0; layer < CohereAsrConfig::numDecoderLayers; ++layer) {
            for (const char* kind : {"k", "v"}) {
                const auto updated = output->featureValue(cacheName(kind, layer) + "_out");
                if (!updated || !updated->multiArrayValue())
                    throw CohereAsrError::decodingFailed("Missing updated cache for layer " + std::to_string(layer));
                inputs.set(cacheName(kind, layer), *updated->multiArrayValue());
            }
        }
        toFeed = prompting ? prompt[std::size_t(step + 1)] : candidate;
        if (step + 1 == limit) return generated;
    }
}

}  // namespace kestrune::asr
