#include "kestrune/asr/canary/canary_manager.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

#include "kestrune/asr/shared/model_lookup.hpp"
#include "kestrune/asr/shared/bracket_tags.hpp"
#include "kestrune/asr/shared/token_stream_merge.hpp"
#include "kestrune/asr/shared/token_text.hpp"
#include "kestrune/shared/asr_error.hpp"
#include "kestrune/shared/audio_converter.hpp"
#include "platform/ml/finite_values.hpp"

namespace kestrune::asr {
namespace {

using platform::ml::DictionaryFeatureProvider;
using platform::ml::MultiArray;
using DataType = platform::ml::MultiArrayDataType;

constexpr std::int64_t windowStride = CanaryConfig::maxSamples - CanaryConfig::chunkOverlapSamples;

// One element at an element offset from the data pointer, as a float, whatever the type.
float elementAt(const MultiArray& array, std::int64_t offset) {
    const void* data = array.dataPointer();
    switch (array.dataType()) {
    case DataType::Float16: return platform::ml::halfBitsToFloat(static_cast<const std::uint16_t*>(data)[offset]);
    case DataType::Float32: return static_cast<const float*>(data)[offset];
    case DataType::Float64: return float(static_cast<const double*>(data)[offset]);
    case DataType::Int32: return float(static_cast<const std::int32_t*>(data)[offset]);
    case DataType::Int8: return float(static_cast<const std::int8_t*>(data)[offset]);
    }
    return 0;
}


MultiArray clampedInt32Scalar(std::int64_t value) {
    MultiArray array({1}, DataType::Int32);
    array.data<std::int32_t>()[0] = std::int32_t(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    return array;
}

}  // namespace

CanaryManager::CanaryManager(CanaryModels models, std::vector<std::int32_t> prompt)
    : models_(std::move(models)), prompt_(std::move(prompt)) {
    if (prompt_.empty()) throw ASRError::processingFailed("Canary prompt is empty");
}

std::unique_ptr<CanaryManager> CanaryManager::load(CanaryPrecision precision,
                                                   const DownloadProgressHandler& progressHandler) {
    const auto folder = CanaryModels::download(precision, false, progressHandler);
    return std::make_unique<CanaryManager>(CanaryModels::load(folder, precision));
}

std::string CanaryManager::transcribe(const std::filesystem::path& audioURL) {
    const auto samples = AudioConverter().resampleAudioFile(audioURL);
    return transcribe(std::span<const float>(samples));
}

std::vector<std::pair<std::int64_t, std::int64_t>> CanaryManager::windows(std::int64_t sampleCount) {
    std::vector<std::pair<std::int64_t, std::int64_t>> result;
    if (sampleCount <= CanaryConfig::maxSamples) return {{0, std::max<std::int64_t>(sampleCount, 0)}};
    for (std::int64_t start = 0;; start += windowStride) {
        result.emplace_back(start, std::min<std::int64_t>(start + CanaryConfig::maxSamples, sampleCount));
        if (start + CanaryConfig::maxSamples >= sampleCount) break;
    }
    return result;
}

std::string CanaryManager::transcribe(std::span<const float> audio) {
    const std::lock_guard guard(lock_);
    std::vector<std::int64_t> merged;
    for (const auto& [start, end] : windows(std::int64_t(audio.size()))) {
        auto ids = transcribeWindow(audio.subspan(std::size_t(start), std::size_t(end - start)));
        merged = mergeTokenStreams(merged, ids, 32, 4);
    }
    return detokenize(merged, *models_.tokenizer);
}

std::vector<std::int64_t> CanaryManager::transcribeWindow(std::span<const float> audio) {
    MultiArray signal({1, CanaryConfig::maxSamples}, DataType::Float32);
    std::copy(audio.begin(), audio.end(), signal.data<float>());
    const auto preprocessed = platform::ml::finitePrediction(*models_.preprocessor,
        DictionaryFeatureProvider{{"audio_signal", signal}, {"audio_length", clampedInt32Scalar(std::int64_t(audio.size()))}});
    const auto processed = requiredOutput(*preprocessed, "processed", "Canary", "preprocessor");
    const auto processedLength = requiredOutput(*preprocessed, "processed_length", "Canary", "preprocessor");
    if (processedLength.count() < 1) throw ASRError::processingFailed("Canary preprocessor produced no `processed`");

    const auto encoded = platform::ml::finitePrediction(*models_.encoder, DictionaryFeatureProvider{
        {"features", processed}, {"features_length", clampedInt32Scalar(std::int64_t(processedLength.value(0)))}});
    const auto encoder = requiredOutput(*encoded, "encoder", "Canary", "encoder");
    std::int64_t encoderLength = CanaryConfig::encoderFrames;
    if (const auto length = encoded->featureValue("encoder_length");
        length && length->multiArrayValue() && length->multiArrayValue()->count() > 0)
        encoderLength = std::int64_t(length->multiArrayValue()->value(0));
    return greedyDecode(makeDecoderContext(encoder, encoderLength));
}

CanaryManager::DecoderContext CanaryManager::makeDecoderContext(const MultiArray& encoder, std::int64_t encoderLength) {
    constexpr std::int64_t frames = CanaryConfig::encoderFrames, hidden = CanaryConfig::encoderHidden;
    const auto& shape = encoder.shape();
    if (shape.size() < 3 || shape[shape.size() - 2] < hidden || shape.back() < frames)
        throw ASRError::processingFailed("Canary encoder output must hold 1024 hidden units by 188 frames");
    const auto& strides = encoder.strides();
    const std::int64_t hiddenStride = strides[strides.size() - 2], frameStride = strides.back();
    DecoderContext context{MultiArray({1, frames, hidden}, DataType::Float32), MultiArray({1, frames}, DataType::Float32)};
    float* embeddings = context.embeddings.data<float>();
    for (std::int64_t t = 0; t < frames; ++t)
        for (std::int64_t h = 0; h < hidden; ++h)
            embeddings[t * hidden + h] = elementAt(encoder, h * hiddenStride + t * frameStride);
    const auto valid = std::clamp<std::int64_t>(encoderLength, 1, frames);
    std::fill_n(context.encoderMask.data<float>(), valid, 1.0f);
    return context;
}

std::int64_t CanaryManager::decoderSequenceLength(const platform::ml::Model& decoder) {
    const auto* input = decoder.modelDescription().input("input_ids");
    if (!input || !input->multiArrayConstraint || input->multiArrayConstraint->shape.empty())
        return CanaryConfig::maxDecoderSteps;
    const auto declared = input->multiArrayConstraint->shape.back();
    return declared > 0 ? declared : CanaryConfig::maxDecoderSteps;
}

std::int64_t CanaryManager::bestToken(const MultiArray& logits) {
    float best = std::numeric_limits<float>::lowest();
    std::int64_t index = 0;
    const auto count = logits.count();
    for (std::int64_t i = 0; i < count; ++i) {
        const float value = elementAt(logits, i);
        if (value > best) {
            best = value;
            index = i;
        }
    }
    return index;
}

std::vector<std::int64_t> CanaryManager::greedyDecode(const DecoderContext& context) {
    const std::int64_t length = decoderSequenceLength(*models_.decoder);
    MultiArray inputIds({1, length}, DataType::Int32), decoderMask({1, length}, DataType::Float32);
    MultiArray hidden({1, CanaryConfig::encoderHidden}, DataType::Float32);
    const std::int64_t promptLength = std::min<std::int64_t>(length, std::int64_t(prompt_.size()));
    std::copy_n(prompt_.begin(), promptLength, inputIds.data<std::int32_t>());
    std::fill_n(decoderMask.data<float>(), promptLength, 1.0f);
    std::vector<std::int64_t> ids;
    if (promptLength >= length) return ids;

    const DictionaryFeatureProvider decoderInput{{"input_ids", inputIds},
                                                 {"decoder_mask", decoderMask},
                                                 {"encoder_embeddings", context.embeddings},
                                                 {"encoder_mask", context.encoderMask}};
    const DictionaryFeatureProvider projectionInput{{"hidden", hidden}};
    for (std::int64_t position = promptLength; position < length; ++position) {
        const auto decoded = platform::ml::finitePrediction(*models_.decoder, decoderInput);
        const auto states = requiredOutput(*decoded, "decoder", "Canary", "decoder");
        const auto& shape = states.shape();
        if (shape.size() < 3 || shape[shape.size() - 2] < length || shape.back() < CanaryConfig::encoderHidden)
            throw ASRError::processingFailed("Canary decoder output must hold 1024 units at each of " +
                                             std::to_string(length) + " positions");
        const auto& strides = states.strides();
        const std::int64_t base = (position - 1) * strides[strides.size() - 2], unitStride = strides.back();
        float* target = hidden.data<float>();
        for (std::int64_t h = 0; h < CanaryConfig::encoderHidden; ++h) target[h] = elementAt(states, base + h * unitStride);

        const auto projected = platform::ml::finitePrediction(*models_.projection, projectionInput);
        const auto token = bestToken(requiredOutput(*projected, "logits", "Canary", "projection"));
        if (token == CanaryConfig::eosId) break;
        ids.push_back(token);
        inputIds.data<std::int32_t>()[position] = std::int32_t(token);
        decoderMask.data<float>()[position] = 1.0f;
    }
    return ids;
}

std::string CanaryManager::detokenize(const std::vector<std::int64_t>& ids, const Tokenizer& tokenizer) {
    const auto text = textFromTokenIds(std::span<const std::int64_t>(ids), tokenizer.idToToken());
    return textFromJoinedPieces(withoutSpecialTags(text));
}

}  // namespace kestrune::asr
