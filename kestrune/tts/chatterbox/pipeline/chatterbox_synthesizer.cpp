#include "kestrune/tts/chatterbox/pipeline/chatterbox_synthesizer.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>
#include <set>

#include "kestrune/shared/elapsed_time.hpp"
#include "kestrune/tts/shared/synthesis_input.hpp"
#include "kestrune/tts/chatterbox/chatterbox_constants.hpp"
#include "kestrune/tts/chatterbox/chatterbox_error.hpp"
#include "kestrune/tts/chatterbox/pipeline/chatterbox_alignment_analyzer.hpp"
#include "kestrune/tts/chatterbox/pipeline/chatterbox_ml_support.hpp"
#include "kestrune/tts/chatterbox/pipeline/chatterbox_speech_decoder.hpp"
#include "kestrune/tts/shared/stop_request.hpp"

namespace kestrune::tts {

using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;
using namespace ChatterboxConstants;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int64_t alignColumns = maxContext;  // columns of one alignment-attention row
constexpr int64_t layerElements = 2 * kvHeads * maxContext * headDim;

const float* row(const ChatterboxTable& table, int64_t index) {
    return table.values.data() + index * table.cols;
}

// The model outputs as floats, refused when shorter than what is read of them.
std::vector<float> outputFloats(const platform::ml::FeatureProvider& outputs, const std::string& name, size_t needed,
                                const char* missing) {
    const auto array = ChatterboxMLSupport::outputArray(outputs, name);
    if (!array) throw ChatterboxError::processingFailed(missing);
    std::vector<float> values = ChatterboxMLSupport::floatBuffer(*array);
    if (values.size() < needed) {
        throw ChatterboxError::processingFailed("model output " + name + " holds " + std::to_string(values.size()) +
                                                " values, " + std::to_string(needed) + " needed");
    }
    return values;
}

MultiArray buildPrefillEmbeds(const ChatterboxTables& tables, const ChatterboxTables::Voice& voice,
                              const std::vector<int64_t>& textIds) {
    MultiArray embeds({2, prefillLength, hiddenSize}, MultiArrayDataType::Float32);
    float* values = embeds.data<float>();
    std::vector<float> start(static_cast<size_t>(hiddenSize));
    for (int64_t k = 0; k < hiddenSize; ++k) {
        start[size_t(k)] = row(tables.speechEmb, startSpeechToken)[k] + row(tables.speechPos, 0)[k];
    }
    for (int64_t b = 0; b < 2; ++b) {
        float* out = values + b * prefillLength * hiddenSize;
        out = std::copy(voice.condEmb.values.begin(), voice.condEmb.values.end(), out);
        for (size_t j = 0; j < textIds.size(); ++j, out += hiddenSize) {
            const float* position = row(tables.textPos, int64_t(j));
            const float* text = row(tables.textEmb, textIds[j]);
            for (int64_t k = 0; k < hiddenSize; ++k) out[k] = b == 0 ? text[k] + position[k] : position[k];
        }
        out = std::copy(start.begin(), start.end(), out);
        std::copy(start.begin(), start.end(), out);
    }
    return embeds;
}

}  // namespace

ChatterboxSynthesizer::Result ChatterboxSynthesizer::synthesize(std::string_view text, std::string_view language,
                                                                float cfgWeight, float temperature,
                                                                float repetitionPenalty, float minP, float topP,
                                                                uint64_t seed, const std::stop_token& stop) const {
    const std::string lang = checkedLanguage(language);
    if (!hasSpeakableText(text)) throw ChatterboxError::processingFailed(std::string(nothingToSpeak));
    for (const auto& fault : {finiteFault("cfgWeight", cfgWeight), finiteFault("temperature", temperature),
                              finiteFault("repetitionPenalty", repetitionPenalty), finiteFault("minP", minP),
                              finiteFault("topP", topP)})
        if (fault) throw ChatterboxError::processingFailed(*fault);
    const ChatterboxTables& tables = *models.tables;
    const ChatterboxTables::Voice& voice = *models.voice;

    throwIfStopRequested(stop);
    std::vector<int64_t> textIds{startTextToken};
    for (int64_t id : models.tokenizer->encode(ChatterboxTokenizer::puncNorm(text, stop), lang, stop)) textIds.push_back(id);
    textIds.push_back(stopTextToken);
    const int64_t textCount = int64_t(textIds.size());
    const int64_t condRows = voice.condEmb.rows;
    const int64_t contextLen = condRows + textCount + 2;
    if (contextLen > prefillLength) throw ChatterboxError::textTooLong(textCount, prefillLength - 2 - condRows);
    for (int64_t id : textIds) {
        if (id < 0 || id >= tables.textEmb.rows) {
            throw ChatterboxError::processingFailed("text id " + std::to_string(id) + " outside the text table");
        }
    }

    Result result;
    MultiArray inputLen({1}, MultiArrayDataType::Int32);
    inputLen.data<int32_t>()[0] = int32_t(contextLen);
    const platform::ml::DictionaryFeatureProvider prefillInputs{
        {"inputs_embeds", buildPrefillEmbeds(tables, voice, textIds)}, {"input_len", inputLen}};
    const auto t0 = Clock::now();
    const auto prefillOutputs = models.prefill->prediction(prefillInputs);
    const auto kvK = ChatterboxMLSupport::outputArray(*prefillOutputs, "kv_k");
    const auto kvV = ChatterboxMLSupport::outputArray(*prefillOutputs, "kv_v");
    if (!kvK || !kvV || !ChatterboxMLSupport::outputArray(*prefillOutputs, "logits") ||
        !ChatterboxMLSupport::outputArray(*prefillOutputs, "align_attn")) {
        throw ChatterboxError::processingFailed("prefill outputs missing");
    }
    result.prefillSeconds = secondsSince(t0);

    const auto state = models.decode->makeState();
    ChatterboxMLSupport::seedState(*state, *kvK, *kvV, layerCount, layerElements);

    const auto t1 = Clock::now();
    ChatterboxAlignmentAnalyzer analyzer(condRows, condRows + textCount);
    std::vector<float> flat = outputFloats(*prefillOutputs, "logits", 2 * outputVocabSize, "prefill outputs missing");
    std::vector<std::vector<float>> rows(2, std::vector<float>(size_t(contextLen)));
    {
        const auto a = outputFloats(*prefillOutputs, "align_attn", 6 * alignColumns, "prefill outputs missing");
        for (int64_t r = 0; r < 2; ++r) {
            for (int64_t j = 0; j < contextLen; ++j) {
                const int64_t at = alignColumns * r + j;
                rows[size_t(r)][size_t(j)] = (a[at] + a[2 * alignColumns + at] + a[4 * alignColumns + at]) / 3;
            }
        }
    }

    MultiArray stepEmbeds({2, 1, hiddenSize}, MultiArrayDataType::Float32);
    MultiArray curLen({1}, MultiArrayDataType::Int32);
    const int64_t maxSteps = std::min(maxContext - contextLen - 1, maxNewTokens);
    std::vector<int64_t> generated{startSpeechToken};
    std::vector<int64_t> speechTokens;
    SplitMix64 rng{seed};
    std::vector<float> combined(static_cast<size_t>(outputVocabSize));

    for (int64_t step = 0;; ++step) {
        throwIfStopRequested(stop);
        for (size_t i = 0; i < combined.size(); ++i) {
            combined[i] = flat[i] + cfgWeight * (flat[i] - flat[size_t(outputVocabSize) + i]);
        }
        analyzer.step(combined, rows, generated.back());
        const int64_t token = sample(combined, generated, temperature, repetitionPenalty, minP, topP, rng);
        generated.push_back(token);
        if (token == stopSpeechToken) {
            result.decodeSteps = step + 1;
            break;
        }
        if (token < speechVocabSize) speechTokens.push_back(token);

        float* e = stepEmbeds.data<float>();
        const float* speech = row(tables.speechEmb, token);
        const float* position = row(tables.speechPos, step + 1);
        for (int64_t k = 0; k < hiddenSize; ++k) e[k] = e[hiddenSize + k] = speech[k] + position[k];
        curLen.data<int32_t>()[0] = int32_t(contextLen + step);
        const platform::ml::DictionaryFeatureProvider stepInputs{{"inputs_embeds", stepEmbeds}, {"cur_len", curLen}};
        const auto outputs = models.decode->prediction(stepInputs, *state);
        flat = outputFloats(*outputs, "logits", 2 * outputVocabSize, "decode outputs missing");
        const auto a = outputFloats(*outputs, "align_attn", 3 * alignColumns, "decode outputs missing");
        const int64_t n = contextLen + step + 1;
        rows.assign(1, std::vector<float>(size_t(n)));
        for (int64_t j = 0; j < n; ++j) rows[0][size_t(j)] = (a[j] + a[alignColumns + j] + a[2 * alignColumns + j]) / 3;

        if (step + 1 == maxSteps) {
            result.decodeSteps = maxSteps;
            break;
        }
    }
    result.decodeSeconds = secondsSince(t1);

    if (speechTokens.empty()) throw ChatterboxError::processingFailed("no speech tokens generated");
    const int64_t P = int64_t(voice.promptTokens.size());
    const int64_t S = int64_t(speechTokens.size());
    if (P + S > flowTokenBucket) throw ChatterboxError::generationTooLong(S, flowTokenBucket - P);

    throwIfStopRequested(stop);
    const auto t2 = Clock::now();
    const MultiArray mel = ChatterboxSpeechDecoder::runFlow(*models.flow, voice, speechTokens, rng, flowTokenBucket);
    result.flowSeconds = secondsSince(t2);
    throwIfStopRequested(stop);
    const auto t3 = Clock::now();
    result.samples = ChatterboxSpeechDecoder::runVocoder(*models.vocoder, mel, 2 * S, voice, rng, flowTokenBucket);
    result.vocoderSeconds = secondsSince(t3);
    result.speechTokenCount = S;
    return result;
}

int64_t ChatterboxSynthesizer::sample(std::vector<float>& logits, const std::vector<int64_t>& generated,
                                      float temperature, float repetitionPenalty, float minP, float topP,
                                      SplitMix64& rng) {
    const size_t n = logits.size();
    if (repetitionPenalty != 1.0f) {
        for (int64_t token : std::set<int64_t>(generated.begin(), generated.end())) {
            if (token < 0 || size_t(token) >= n) continue;
            float& l = logits[size_t(token)];
            l = l >= 0 ? l / repetitionPenalty : l * repetitionPenalty;
        }
    }
    if (temperature != 1.0f) {
        const float inverse = 1.0f / (temperature <= 1e-6f ? 1e-6f : temperature);
        for (float& l : logits) l *= inverse;
    }

    float largest = -std::numeric_limits<float>::infinity();
    for (float l : logits) largest = std::max(largest, l);
    std::vector<float> p(n);
    float sum = 0;
    for (size_t i = 0; i < n; ++i) sum += p[i] = std::exp(logits[i] - largest);
    for (float& v : p) v /= sum;

    if (minP > 0) {
        float most = 0;
        for (float v : p) most = std::max(most, v);
        const float threshold = minP * most;
        float kept = 0;
        for (float& v : p) {
            if (v < threshold) v = 0;
            kept += v;
        }
        for (float& v : p) v /= kept;
    }

    if (topP < 1) {
        std::vector<size_t> order(n);
        std::iota(order.begin(), order.end(), size_t(0));
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return p[a] > p[b]; });
        float cumulative = 0;
        bool crossed = false;
        for (size_t i : order) {
            if (crossed) {
                p[i] = 0;
                continue;
            }
            cumulative += p[i];
            crossed = topP <= cumulative;
        }
        for (float& v : p) v /= cumulative;
    }

    float u = float(rng.nextUnit());
    std::optional<int64_t> candidate;
    for (size_t i = 0; i < n; ++i) {
        if (!(p[i] > 0)) continue;
        u -= p[i];
        candidate = int64_t(i);
        if (u <= 0) break;
    }
    return candidate.value_or(0);
}

}  // namespace kestrune::tts
