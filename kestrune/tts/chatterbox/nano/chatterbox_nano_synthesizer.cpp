#include "kestrune/tts/chatterbox/nano/chatterbox_nano_synthesizer.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>
#include <set>

#include "kestrune/shared/elapsed_time.hpp"
#include "kestrune/tts/shared/synthesis_input.hpp"
#include "kestrune/tts/chatterbox/chatterbox_error.hpp"
#include "kestrune/tts/chatterbox/nano/chatterbox_nano_constants.hpp"
#include "kestrune/tts/chatterbox/pipeline/chatterbox_ml_support.hpp"
#include "kestrune/tts/chatterbox/pipeline/chatterbox_speech_decoder.hpp"
#include "kestrune/tts/shared/stop_request.hpp"

namespace kestrune::tts {

using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;
using namespace ChatterboxNanoConstants;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int64_t layerElements = kvHeads * maxContext * headDim;
constexpr float negativeInfinity = -std::numeric_limits<float>::infinity();

const float* row(const ChatterboxTable& table, int64_t index) {
    return table.values.data() + index * table.cols;
}

// The logits of a token model run: the first 6563 values; fewer are refused.
std::vector<float> logitsOf(const MultiArray& array) {
    std::vector<float> values = ChatterboxMLSupport::floatBuffer(array);
    if (int64_t(values.size()) < outputVocabSize) {
        throw ChatterboxError::processingFailed("model output logits holds " + std::to_string(values.size()) +
                                                " values, " + std::to_string(outputVocabSize) + " needed");
    }
    values.resize(size_t(outputVocabSize));
    return values;
}

// The largest value other than NaN; -inf when there is none.
float largest(const std::vector<float>& values) {
    float m = negativeInfinity;
    for (float v : values) {
        if (v > m) m = v;
    }
    return m;
}

// expf(logit − m) for every logit that is neither −∞ nor NaN, else 0.
std::vector<float> weights(const std::vector<float>& logits, float& sum) {
    const float m = largest(logits);
    std::vector<float> p(logits.size(), 0.0f);
    sum = 0;
    for (size_t i = 0; i < logits.size(); ++i) {
        if (logits[i] == negativeInfinity || std::isnan(logits[i])) continue;
        sum += p[i] = std::exp(logits[i] - m);
    }
    return p;
}

}  // namespace

ChatterboxNanoSynthesizer::Result ChatterboxNanoSynthesizer::synthesize(std::string_view text, float temperature,
                                                                        int64_t topK, float topP,
                                                                        float repetitionPenalty, uint64_t seed,
                                                                        const std::stop_token& stop) const {
    if (!hasSpeakableText(text)) throw ChatterboxError::processingFailed(std::string(nothingToSpeak));
    for (const auto& fault : {finiteFault("temperature", temperature), finiteFault("topP", topP),
                              finiteFault("repetitionPenalty", repetitionPenalty)})
        if (fault) throw ChatterboxError::processingFailed(*fault);
    const ChatterboxTables::Nano& tables = *models.tables;
    const ChatterboxTables::Voice& voice = *models.voice;
    throwIfStopRequested(stop);
    const std::vector<int64_t> textIds = models.tokenizer->encode(ChatterboxNanoTokenizer::puncNorm(text, stop), stop);
    const int64_t C = voice.condEmb.rows;
    const int64_t L = C + int64_t(textIds.size()) + 1;
    if (L > prefillLength) throw ChatterboxError::textTooLong(int64_t(textIds.size()), prefillLength - 1 - C);
    for (int64_t id : textIds) {
        if (id < 0 || id >= tables.textEmb.rows) {
            throw ChatterboxError::processingFailed("text id " + std::to_string(id) + " outside the text table");
        }
    }

    Result result;
    MultiArray embeds({1, prefillLength, hiddenSize}, MultiArrayDataType::Float32);
    float* out = std::copy(voice.condEmb.values.begin(), voice.condEmb.values.end(), embeds.data<float>());
    for (int64_t id : textIds) out = std::copy_n(row(tables.textEmb, id), hiddenSize, out);
    std::copy_n(row(tables.speechEmb, startSpeechToken), hiddenSize, out);
    MultiArray inputLen({1}, MultiArrayDataType::Int32);
    inputLen.data<int32_t>()[0] = int32_t(L);
    const platform::ml::DictionaryFeatureProvider prefillInputs{{"inputs_embeds", embeds}, {"input_len", inputLen}};

    const auto t0 = Clock::now();
    const auto prefillOutputs = models.prefill->prediction(prefillInputs);
    const auto logitsArray = ChatterboxMLSupport::outputArray(*prefillOutputs, "logits");
    const auto kvK = ChatterboxMLSupport::outputArray(*prefillOutputs, "kv_k");
    const auto kvV = ChatterboxMLSupport::outputArray(*prefillOutputs, "kv_v");
    if (!logitsArray || !kvK || !kvV) throw ChatterboxError::processingFailed("prefill outputs missing");
    result.prefillSeconds = secondsSince(t0);

    const auto state = models.decode->makeState();
    ChatterboxMLSupport::seedState(*state, *kvK, *kvV, layerCount, layerElements);

    const auto t1 = Clock::now();
    SplitMix64 rng{seed};
    std::vector<float> logits = logitsOf(*logitsArray);
    MultiArray stepEmbeds({1, 1, hiddenSize}, MultiArrayDataType::Float32);
    MultiArray curLen({1}, MultiArrayDataType::Int32);
    const int64_t N = kestrune::tts::flowTokenBucket(models.capacity);
    const int64_t P = int64_t(voice.promptTokens.size());
    const int64_t budget = std::max<int64_t>(N - P, silenceTokenCount) - silenceTokenCount;
    const int64_t stepLimit = std::min(maxContext - L - 1, maxNewTokens);
    std::vector<int64_t> history;
    std::vector<int64_t> codes;
    result.decodeSteps = stepLimit;
    for (int64_t s = 0; s < stepLimit; ++s) {
        throwIfStopRequested(stop);
        static const std::vector<int64_t> startHistory{startSpeechToken};
        const int64_t id =
            sample(logits, history.empty() ? startHistory : history, temperature, topK, topP, repetitionPenalty, rng);
        history.push_back(id);
        if (id == stopSpeechToken) {
            result.decodeSteps = s + 1;
            break;
        }
        if (id < speechVocabSize) codes.push_back(id);
        if (int64_t(codes.size()) > budget) throw ChatterboxError::generationTooLong(int64_t(codes.size()), budget);

        std::copy_n(row(tables.speechEmb, id), hiddenSize, stepEmbeds.data<float>());
        curLen.data<int32_t>()[0] = int32_t(L + s);
        const platform::ml::DictionaryFeatureProvider stepInputs{{"inputs_embeds", stepEmbeds}, {"cur_len", curLen}};
        const auto outputs = models.decode->prediction(stepInputs, *state);
        const auto next = ChatterboxMLSupport::outputArray(*outputs, "logits");
        if (!next) throw ChatterboxError::processingFailed("decode outputs missing");
        logits = logitsOf(*next);
    }
    result.decodeSeconds = secondsSince(t1);

    if (codes.empty()) throw ChatterboxError::processingFailed("no speech tokens generated");
    codes.insert(codes.end(), size_t(silenceTokenCount), silenceToken);
    result.speechTokenCount = int64_t(codes.size());

    throwIfStopRequested(stop);
    const auto t2 = Clock::now();
    const MultiArray mel = ChatterboxSpeechDecoder::runFlow(*models.flow, voice, codes, rng, N);
    result.flowSeconds = secondsSince(t2);
    throwIfStopRequested(stop);
    const auto t3 = Clock::now();
    result.samples =
        ChatterboxSpeechDecoder::runVocoder(*models.vocoder, mel, 2 * result.speechTokenCount, voice, rng, N);
    result.vocoderSeconds = secondsSince(t3);
    return result;
}

int64_t ChatterboxNanoSynthesizer::sample(std::vector<float>& logits, const std::vector<int64_t>& generated,
                                          float temperature, int64_t topK, float topP, float repetitionPenalty,
                                          SplitMix64& rng) {
    const size_t n = logits.size();
    if (temperature > 0 && temperature != 1.0f) {
        const float inverse = 1.0f / temperature;
        for (float& l : logits) l *= inverse;
    }
    if (topK >= 1 && topK < int64_t(n)) {
        // Descending, NaN last, so a NaN logit never becomes the threshold by accident.
        std::vector<float> sorted = logits;
        const auto descending = [](float a, float b) { return a > b || (!std::isnan(a) && std::isnan(b)); };
        std::nth_element(sorted.begin(), sorted.begin() + (topK - 1), sorted.end(), descending);
        const float threshold = sorted[size_t(topK - 1)];
        for (float& l : logits) {
            if (l < threshold) l = negativeInfinity;
        }
    }
    if (topP < 1.0f) {
        float sum = 0;
        const std::vector<float> p = weights(logits, sum);
        std::vector<size_t> order(n);
        std::iota(order.begin(), order.end(), size_t(0));
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return p[a] > p[b]; });
        float cumulative = 0;
        bool reached = false;
        for (size_t i : order) {
            if (reached) {
                logits[i] = negativeInfinity;
                continue;
            }
            cumulative += p[i] / sum;
            reached = cumulative >= topP;
        }
    }
    if (repetitionPenalty != 1.0f) {
        for (int64_t id : std::set<int64_t>(generated.begin(), generated.end())) {
            if (id < 0 || size_t(id) >= n || !std::isfinite(logits[size_t(id)])) continue;
            float& l = logits[size_t(id)];
            l = l < 0 ? l * repetitionPenalty : l / repetitionPenalty;
        }
    }

    float sum = 0;
    const std::vector<float> p = weights(logits, sum);
    float r = sum * float(rng.nextUnit());
    std::optional<int64_t> last;
    for (size_t i = 0; i < n; ++i) {
        if (!(p[i] > 0)) continue;
        r -= p[i];
        last = int64_t(i);
        if (r <= 0) return last.value();
    }
    return last.value_or(0);
}

}  // namespace kestrune::tts
