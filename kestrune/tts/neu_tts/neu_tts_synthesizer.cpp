#include "kestrune/tts/neu_tts/neu_tts_synthesizer.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/elapsed_time.hpp"
#include "kestrune/tts/shared/synthesis_input.hpp"
#include "kestrune/tts/chatterbox/pipeline/chatterbox_ml_support.hpp"
#include "kestrune/tts/neu_tts/neu_tts_constants.hpp"
#include "kestrune/tts/neu_tts/neu_tts_prompt.hpp"
#include "kestrune/tts/shared/stop_request.hpp"
#include "platform/ml/finite_values.hpp"

namespace kestrune::tts {

using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;
using Error = NeuTtsSynthesizer::SynthesisError;

namespace {

using Clock = std::chrono::steady_clock;

// Half or single precision of any layout; other types are refused with their type code.
void requireFloats(const MultiArray& array) {
    const auto type = array.dataType();
    if (type != MultiArrayDataType::Float16 && type != MultiArrayDataType::Float32) {
        throw Error::missingOutput("unexpected dataType " + std::to_string(ChatterboxMLSupport::dataTypeCode(type)));
    }
}

std::vector<float> floatBuffer(const MultiArray& array) {
    requireFloats(array);
    return ChatterboxMLSupport::floatBuffer(array);
}

MultiArray output(const platform::ml::FeatureProvider& outputs, const std::string& name) {
    auto array = ChatterboxMLSupport::outputArray(outputs, name);
    if (!array) throw Error::missingOutput(name);
    return *array;
}

}  // namespace

NeuTtsSynthesizer::Result NeuTtsSynthesizer::synthesize(std::string_view text, std::string_view speaker,
                                                        std::string_view emotion, float temperature, int64_t topK,
                                                        uint64_t seed, const std::stop_token& stop) const {
    using namespace NeuTtsConstants;
    static const AppLogger logger("NeuTtsSynthesizer");
    if (!hasSpeakableText(text)) throw Error::invalidInput(std::string(nothingToSpeak));
    if (const auto fault = finiteFault("temperature", temperature)) throw Error::invalidInput(*fault);
    if (std::find(speakers.begin(), speakers.end(), speaker) == speakers.end()) {
        throw NeuTtsPrompt::PromptError::unknownSpeaker(std::string(speaker));
    }
    const auto reference =
        NeuTtsPrompt::SpeakerReference::load(models.repoDir / ("samples/" + std::string(speaker) + ".json"));
    const auto& tokenizer = *models.tokenizer;
    const std::vector<int64_t> prompt = NeuTtsPrompt::buildIds(tokenizer, text, reference, emotion, stop);
    const int64_t L = int64_t(prompt.size());
    const int64_t endToken = NeuTtsPrompt::specialTokenId(tokenizer, "<|SPEECH_GENERATION_END|>");

    Result result;
    const auto t0 = Clock::now();
    MultiArray inputIds({1, prefillLength}, MultiArrayDataType::Int32);
    for (int64_t k = 0; k < L; ++k) inputIds.data<int32_t>()[k] = int32_t(prompt[size_t(k)]);
    MultiArray inputLen({1}, MultiArrayDataType::Int32);
    inputLen.data<int32_t>()[0] = int32_t(L);
    const auto prefillOutputs = models.prefill->prediction(
        platform::ml::DictionaryFeatureProvider{{"input_ids", inputIds}, {"input_len", inputLen}});
    const auto logitsLast = ChatterboxMLSupport::outputArray(*prefillOutputs, "logits_last");
    const auto kvK = ChatterboxMLSupport::outputArray(*prefillOutputs, "kv_k");
    const auto kvV = ChatterboxMLSupport::outputArray(*prefillOutputs, "kv_v");
    if (!logitsLast || !kvK || !kvV) throw Error::missingOutput("logits_last/kv_k/kv_v");
    result.prefillSeconds = secondsSince(t0);

    // Every cache value is read through its declared type and layout, and every size checked
    // before the first state buffer is written.
    for (const auto* cache : {&*kvK, &*kvV}) {
        requireFloats(*cache);
        if (cache->count() < layerCount * layerElements) throw Error::missingOutput("logits_last/kv_k/kv_v");
    }
    const auto state = models.decode->makeState();
    ChatterboxMLSupport::seedState(*state, *kvK, *kvV, layerCount, layerElements);

    const auto t1 = Clock::now();
    SplitMix64 rng{seed};
    std::vector<float> logits = floatBuffer(*logitsLast);
    if (topK < 1 || topK > int64_t(logits.size())) throw Error::invalidTopK(topK, int64_t(logits.size()));
    MultiArray stepIds({1, 1}, MultiArrayDataType::Int32);
    MultiArray curLen({1}, MultiArrayDataType::Int32);
    std::vector<int64_t> sampled;
    for (int64_t pos = L; pos < maxContext - 1; ++pos) {
        throwIfStopRequested(stop);
        const auto excluded = int64_t(sampled.size()) < minNewTokens ? std::optional<int64_t>(endToken) : std::nullopt;
        const int64_t token = sampleTopK(logits, topK, temperature, excluded, rng);
        if (token < 0) throw Error::missingOutput("logits");  // not one usable logit
        sampled.push_back(token);
        if (token == endToken) break;
        stepIds.data<int32_t>()[0] = int32_t(token);
        curLen.data<int32_t>()[0] = int32_t(pos);
        const auto outputs = models.decode->prediction(
            platform::ml::DictionaryFeatureProvider{{"input_ids", stepIds}, {"cur_len", curLen}}, *state);
        logits = floatBuffer(output(*outputs, "logits"));
        if (int64_t(logits.size()) < topK) throw Error::invalidTopK(topK, int64_t(logits.size()));
    }
    result.decodeSeconds = secondsSince(t1);
    result.decodeSteps = int64_t(sampled.size());

    std::vector<int64_t> codes = NeuTtsPrompt::extractCodes(tokenizer, sampled);
    if (codes.empty()) throw Error::noSpeechGenerated();
    result.codeCount = int64_t(codes.size());
    if (result.codeCount > maxCodecCodes) {
        logger.warning("Decoding the first " + std::to_string(maxCodecCodes) + " of " +
                       std::to_string(result.codeCount) + " codes; " +
                       std::to_string(result.codeCount - maxCodecCodes) + " dropped");
        codes.resize(size_t(maxCodecCodes));
    }

    throwIfStopRequested(stop);
    const auto t2 = Clock::now();
    MultiArray codesArray({1, int64_t(codes.size())}, MultiArrayDataType::Int32);
    std::copy(codes.begin(), codes.end(), codesArray.data<int32_t>());
    const auto codecOutputs = models.codec->prediction(platform::ml::DictionaryFeatureProvider{{"codes", codesArray}});
    result.samples = floatBuffer(output(*codecOutputs, "audio"));
    platform::ml::requireFinite(result.samples, "audio", Error::nonFiniteOutput);
    result.codecSeconds = secondsSince(t2);
    return result;
}

int64_t NeuTtsSynthesizer::sampleTopK(const std::vector<float>& logits, int64_t k, float temperature,
                                      std::optional<int64_t> excluding, SplitMix64& rng) {
    struct Slot {
        int64_t index = -1;
        float value = -std::numeric_limits<float>::infinity();
    };
    std::vector<Slot> slots(size_t(std::max<int64_t>(k, 1)));
    size_t replace = 0;
    for (size_t i = 0; i < logits.size(); ++i) {
        if (excluding && int64_t(i) == *excluding) continue;
        if (!(slots[replace].value < logits[i])) continue;
        slots[replace] = {int64_t(i), logits[i]};
        replace = 0;
        for (size_t j = 1; j < slots.size(); ++j) {
            if (slots[j].value < slots[replace].value) replace = j;
        }
    }
    const float t = temperature <= 1e-6f ? 1e-6f : temperature;
    const float inverse = 1.0f / t;
    float m = slots[0].value;
    for (const auto& slot : slots) m = std::max(m, slot.value);
    std::vector<float> p(slots.size());
    float sum = 0;
    for (size_t j = 0; j < slots.size(); ++j) sum += p[j] = std::exp((slots[j].value - m) * inverse);
    if (!(sum > 0)) return slots[0].index;
    for (float& v : p) v /= sum;
    float u = float(rng.nextUnit());
    for (size_t j = 0; j < slots.size(); ++j) {
        u -= p[j];
        // An empty slot has no weight; the walk never ends on one.
        if (u <= 0 && slots[j].index >= 0) return slots[j].index;
    }
    for (size_t j = slots.size(); j-- > 0;) {
        if (slots[j].index >= 0) return slots[j].index;
    }
    return -1;
}

}  // namespace kestrune::tts
