#include <algorithm>
#include <cstring>

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/tts/pocket_tts/pipeline/pocket_tts_synthesizer.hpp"
#include "kestrune/tts/pocket_tts_error.hpp"

namespace kestrune::tts {

namespace {

using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;

constexpr int64_t width = 1024;
constexpr int64_t blockRows = 256;

int64_t layerCount(const PocketTtsLayerKeys& keys) { return int64_t(keys.cacheKeys.size()); }

// Copies values[offset, offset + count) into dst, as far as the list reaches; the rest stays as it is.
void copyAvailable(const std::vector<float>& values, int64_t offset, int64_t count, float* dst) {
    int64_t available = std::min<int64_t>(count, int64_t(values.size()) - offset);
    if (available > 0) std::memcpy(dst, values.data() + offset, size_t(available) * 4);
}

// One token through the one-token conditioning model.
void stepPrefill(const MultiArray& token, PocketTtsSynthesizer::KVCacheState& state, const platform::ml::Model& model,
                 const PocketTtsLayerKeys& keys) {
    using S = PocketTtsSynthesizer;
    S::validateKVCacheCapacity(S::kvCachePosition(state), 1);
    platform::ml::DictionaryFeatureProvider inputs;
    inputs.set("conditioning", token);
    S::addCacheInputs(inputs, state, layerCount(keys));
    auto outputs = model.prediction(inputs);
    S::extractCacheOutputs(*outputs, state, keys, "cond_step");
}

}  // namespace

MultiArray PocketTtsSynthesizer::createConditioningToken(const std::vector<float>& values, int64_t offset, int64_t dim) {
    MultiArray token({1, 1, dim}, MultiArrayDataType::Float32);  // zero-filled: nothing is read past the list
    copyAvailable(values, offset, dim, token.data<float>());
    return token;
}

void PocketTtsSynthesizer::runCondPrefill(const std::vector<float>& flat, int64_t tokenCount, KVCacheState& state,
                                          const platform::ml::Model& model, const PocketTtsLayerKeys& layerKeys) {
    if (tokenCount < 1) return;
    validateKVCacheCapacity(kvCachePosition(state), tokenCount);
    for (int64_t offset = 0; offset < tokenCount;) {
        int64_t n = std::min(tokenCount - offset, blockRows);
        MultiArray block({1, blockRows, width}, MultiArrayDataType::Float32);
        copyAvailable(flat, offset * width, n * width, block.data<float>());
        MultiArray validLength({1}, MultiArrayDataType::Float32);
        validLength.data<float>()[0] = float(n);
        platform::ml::DictionaryFeatureProvider inputs;
        inputs.set("conditioning", block);
        inputs.set("valid_len", validLength);
        addCacheInputs(inputs, state, layerCount(layerKeys));
        auto outputs = model.prediction(inputs);
        extractCacheOutputs(*outputs, state, layerKeys, "cond_prefill");
        offset += n;
    }
}

PocketTtsSynthesizer::FlowLMStepResult PocketTtsSynthesizer::runFlowLMStep(const MultiArray& sequence, const MultiArray& bosEmb,
                                                                          KVCacheState& state, const platform::ml::Model& model,
                                                                          const PocketTtsLayerKeys& layerKeys) {
    validateKVCacheCapacity(kvCachePosition(state), 1);
    if (!layerKeys.transformerOut || !layerKeys.eosLogit) {
        throw PocketTTSError::processingFailed("flowlm_step layer keys missing transformer/eos outputs");
    }
    platform::ml::DictionaryFeatureProvider inputs;
    inputs.set("sequence", sequence);
    if (!layerKeys.vCacheKeys) inputs.set("bos_emb", bosEmb);
    addCacheInputs(inputs, state, layerCount(layerKeys));
    auto outputs = model.prediction(inputs);
    auto read = [&](const std::string& name) -> std::optional<MultiArray> {
        auto value = outputs->featureValue(name);
        const MultiArray* array = value ? value->multiArrayValue() : nullptr;
        if (!array) return std::nullopt;
        return *array;
    };
    auto transformer = read(*layerKeys.transformerOut);
    if (!transformer) throw PocketTTSError::processingFailed("Missing flowlm_step transformer output");
    auto eos = read(*layerKeys.eosLogit);
    if (!eos) throw PocketTTSError::processingFailed("Missing flowlm_step EOS logit");
    float logit = readFloatArray(*eos, 1, "flowlm_step EOS logit")[0];
    extractCacheOutputs(*outputs, state, layerKeys, "flowlm_step");
    return {*transformer, logit};
}

PocketTtsSynthesizer::KVCacheState PocketTtsSynthesizer::conditionVoice(
    const PocketTtsVoiceData& voice, const std::optional<std::vector<float>>& bosBeforeVoice, const platform::ml::Model& model,
    const PocketTtsLayerKeys& layerKeys, const platform::ml::Model* prefillModel,
    const std::optional<PocketTtsLayerKeys>& prefillLayerKeys, bool useFastPrefill) {
    bool split = layerKeys.vCacheKeys.has_value();
    int64_t layers = layerCount(layerKeys);
    bool block = useFastPrefill && prefillLayerKeys && prefillModel;
    if (voice.cacheSnapshot) return kvCacheStateFromSnapshot(*voice.cacheSnapshot, layers, split);
    KVCacheState state = emptyKVCacheState(layers, split);
    int64_t frames = voice.promptLength;
    if (frames < 1) return state;
    if (!bosBeforeVoice) {
        throw PocketTTSError::processingFailed(
            "PocketTTS v1 cloned-voice prefill requires bos_before_voice constant. Re-download the language pack to get "
            "constants_bin/bos_before_voice.bin (added in the Kestrune #592 fix).");
    }
    if (int64_t(bosBeforeVoice->size()) != width) {
        throw PocketTTSError::processingFailed("bos_before_voice has " + std::to_string(bosBeforeVoice->size()) +
                                               " floats, expected " + std::to_string(width));
    }
    // A prompt shorter than its frame count would be read past its end.
    if (int64_t(voice.audioPrompt.size()) < frames * width) {
        throw PocketTTSError::processingFailed("PocketTTS voice prompt holds " + std::to_string(voice.audioPrompt.size()) +
                                               " floats, expected " + std::to_string(frames * width));
    }
    if (block) {
        std::vector<float> flat;
        flat.reserve(size_t((frames + 1) * width));
        flat.insert(flat.end(), bosBeforeVoice->begin(), bosBeforeVoice->end());
        flat.insert(flat.end(), voice.audioPrompt.begin(), voice.audioPrompt.begin() + frames * width);
        runCondPrefill(flat, frames + 1, state, *prefillModel, *prefillLayerKeys);
    } else {
        stepPrefill(createConditioningToken(*bosBeforeVoice, 0, width), state, model, layerKeys);
        for (int64_t j = 0; j < frames; ++j) {
            stepPrefill(createConditioningToken(voice.audioPrompt, j * width, width), state, model, layerKeys);
        }
    }
    return state;
}

void PocketTtsSynthesizer::conditionText(KVCacheState& state, const std::vector<std::vector<float>>& textEmbeddings,
                                         const platform::ml::Model& model, const PocketTtsLayerKeys& layerKeys,
                                         const platform::ml::Model* prefillModel,
                                         const std::optional<PocketTtsLayerKeys>& prefillLayerKeys, bool useFastPrefill) {
    if (useFastPrefill && prefillLayerKeys && prefillModel && !textEmbeddings.empty()) {
        std::vector<float> flat;
        flat.reserve(textEmbeddings.size() * size_t(width));
        for (const auto& e : textEmbeddings) {
            size_t start = flat.size();
            flat.resize(start + size_t(width), 0.f);
            std::copy_n(e.begin(), std::min<size_t>(e.size(), size_t(width)), flat.begin() + std::ptrdiff_t(start));
        }
        runCondPrefill(flat, int64_t(textEmbeddings.size()), state, *prefillModel, *prefillLayerKeys);
    } else {
        for (const auto& e : textEmbeddings) stepPrefill(createConditioningToken(e, 0, width), state, model, layerKeys);
    }
}

PocketTtsSynthesizer::KVCacheState PocketTtsSynthesizer::prefillKVCache(
    const PocketTtsVoiceData& voice, const std::vector<std::vector<float>>& textEmbeddings,
    const std::optional<std::vector<float>>& bosBeforeVoice, const platform::ml::Model& model, const PocketTtsLayerKeys& layerKeys,
    const platform::ml::Model* prefillModel, const std::optional<PocketTtsLayerKeys>& prefillLayerKeys, bool useFastPrefill) {
    KVCacheState state = conditionVoice(voice, bosBeforeVoice, model, layerKeys, prefillModel, prefillLayerKeys, useFastPrefill);
    conditionText(state, textEmbeddings, model, layerKeys, prefillModel, prefillLayerKeys, useFastPrefill);
    int64_t first = state.positions.empty() ? 0 : int64_t(float(state.positions.front().value(0)));
    pocketTtsSynthesizerLogger().info("KV cache prefilled to position " + std::to_string(first));
    return state;
}

}  // namespace kestrune::tts
