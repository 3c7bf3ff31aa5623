#include "kestrune/tts/lux_tts/pipeline/lux_tts_synthesizer.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "kestrune/tts/lux_tts/lux_tts_error.hpp"
#include "kestrune/tts/lux_tts/pipeline/lux_tts_mel_extractor.hpp"
#include "kestrune/tts/lux_tts/pipeline/lux_tts_solver.hpp"
#include "kestrune/tts/shared/synthesis_input.hpp"
#include "platform/base/number_description.hpp"
#include "platform/ml/feature_provider.hpp"
#include "platform/ml/finite_values.hpp"
#include "platform/ml/multi_array_data_type_code.hpp"

namespace kestrune::tts {
namespace {

using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;
namespace K = LuxTtsConstants;

std::string bracketed(const std::vector<std::int64_t>& values) {
    std::string text = "[";
    for (std::size_t i = 0; i < values.size(); ++i) text += (i ? ", " : "") + std::to_string(values[i]);
    return text + "]";
}

MultiArray makeArray(std::vector<std::int64_t> shape, MultiArrayDataType dataType) {
    try {
        MultiArray array(std::move(shape), dataType);
        array.fill(0);
        return array;
    } catch (const std::exception& error) {
        throw LuxTtsError::inferenceFailed("allocation", error.what());
    }
}

std::shared_ptr<platform::ml::FeatureProvider> predict(const std::string& stage, const platform::ml::Model& model,
                                                       const std::map<std::string, MultiArray>& inputs) {
    try {
        std::map<std::string, platform::ml::FeatureValue> features;
        for (const auto& [name, array] : inputs) features.emplace(name, platform::ml::FeatureValue(array));
        return model.prediction(platform::ml::DictionaryFeatureProvider(std::move(features)));
    } catch (const std::exception& error) {
        throw LuxTtsError::inferenceFailed(stage, error.what());
    }
}

MultiArray output(const platform::ml::FeatureProvider& outputs, const std::string& name, const std::string& stage,
                  const std::string& missing) {
    const auto value = outputs.featureValue(name);
    if (!value || !value->multiArrayValue()) throw LuxTtsError::inferenceFailed(stage, missing);
    return *value->multiArrayValue();
}

// Rows of a float32 output read through its row stride; any other layout is refused.
void copyRows(const MultiArray& array, float* into, std::int64_t rowCount, std::int64_t rowLength,
              const std::string& stage) {
    const auto& shape = array.shape();
    const auto& strides = array.strides();
    const std::size_t rank = shape.size();
    if (array.dataType() != MultiArrayDataType::Float32 || rank < 2 || strides[rank - 1] != 1 ||
        shape[rank - 1] < rowLength || shape[rank - 2] < rowCount) {
        throw LuxTtsError::inferenceFailed(
            stage, "unexpected output layout: shape " + bracketed(shape) + " strides " + bracketed(strides) +
                       " dtype " + std::to_string(platform::ml::dataTypeCode(array.dataType())) + " for " +
                       std::to_string(rowCount) + "\u00D7" + std::to_string(rowLength) + " read");
    }
    const float* data = static_cast<const float*>(array.dataPointer());
    for (std::int64_t r = 0; r < rowCount; ++r)
        std::copy_n(data + r * strides[rank - 2], rowLength, into + r * rowLength);
}

}  // namespace

LuxTtsSynthesisResult LuxTtsSynthesizer::synthesize(const std::vector<std::int64_t>& promptTokenIds,
                                                    const std::vector<std::int64_t>& textTokenIds,
                                                    std::vector<float> prompt, float speed,
                                                    std::uint64_t seed) const {
    if (promptTokenIds.empty()) throw LuxTtsError::tokenizerFailed("prompt produced no tokens");
    if (textTokenIds.empty()) throw LuxTtsError::tokenizerFailed("text produced no tokens");
    if (prompt.empty()) throw LuxTtsError::invalidPromptAudio("no samples");
    if (!(speed > 0)) throw LuxTtsError::invalidPromptAudio("speed must be > 0 (got " + platform::numberDescription(speed) + ")");
    if (const auto fault = speedFault(speed)) throw LuxTtsError::invalidPromptAudio(*fault);
    if (prompt.size() > static_cast<std::size_t>(K::maxPromptSamples)) prompt.resize(K::maxPromptSamples);

    double sumOfSquares = 0;
    for (const float sample : prompt) sumOfSquares += static_cast<double>(sample) * sample;
    const float meanSquare = static_cast<float>(sumOfSquares / static_cast<double>(prompt.size()));
    if (!(meanSquare > 0)) throw LuxTtsError::invalidPromptAudio("prompt audio is silent");
    const float rms = std::sqrt(meanSquare);
    const bool quiet = rms < K::targetRms;
    if (quiet)
        for (auto& sample : prompt) sample *= K::targetRms / rms;

    LuxTtsMelExtractor extractor;
    const auto mel = extractor.extract(prompt);
    const auto promptFrames = static_cast<std::int64_t>(mel.size());
    if (promptFrames == 0) throw LuxTtsError::invalidPromptAudio("prompt too short for one mel frame");

    std::vector<std::int64_t> tokens = promptTokenIds;
    tokens.insert(tokens.end(), textTokenIds.begin(), textTokenIds.end());
    const auto n = static_cast<std::int64_t>(tokens.size());
    if (n >= K::maxTokens)
        throw LuxTtsError::inputTooLong("prompt + text tokens " + std::to_string(n) + " + pad slot > 256");
    const std::int64_t featuresLength =
        LuxTtsSolver::featuresLength(promptFrames, static_cast<std::int64_t>(promptTokenIds.size()),
                                     static_cast<std::int64_t>(textTokenIds.size()), static_cast<double>(speed));
    const std::int64_t generated = featuresLength - promptFrames;
    if (featuresLength > K::maxFrames)
        throw LuxTtsError::inputTooLong("features length " + std::to_string(featuresLength) +
                                        " > 1024 frames (shorter text or shorter prompt required)");
    if (generated < 2)
        throw LuxTtsError::tokenizerFailed("estimated only " + std::to_string(generated) +
                                           " generated frames \u2014 text too short");
    const auto bucketFound = std::find_if(K::vocoderBuckets.begin(), K::vocoderBuckets.end(),
                                          [&](int bucket) { return bucket >= generated; });
    if (bucketFound == K::vocoderBuckets.end())
        throw LuxTtsError::inputTooLong("generated frames " + std::to_string(generated) +
                                        " exceed the largest vocoder bucket (555)");
    const int bucket = *bucketFound;
    const auto index = LuxTtsSolver::tokensIndex(n, featuresLength);

    constexpr std::int64_t dim = K::featDim, slots = K::maxFrames;
    MultiArray tokenArray = makeArray({1, K::maxTokens}, MultiArrayDataType::Int32);
    MultiArray tokenMask = makeArray({1, K::maxTokens}, MultiArrayDataType::Float32);
    auto* tokenData = tokenArray.data<std::int32_t>();
    auto* tokenMaskData = tokenMask.data<float>();
    for (std::int64_t i = 0; i < K::maxTokens; ++i) {
        if (i < n) tokenData[i] = static_cast<std::int32_t>(tokens[i]);
        tokenMaskData[i] = i < n ? 0.0f : 1.0f;
    }
    const auto encoder = store_->textEncoder();
    const auto encoded = predict("TextEncoder", *encoder, {{"tokens", tokenArray}, {"padding_mask", tokenMask}});
    std::vector<float> textRows(static_cast<std::size_t>((n + 1) * dim));
    copyRows(output(*encoded, "token_embeds", "TextEncoder", "no token_embeds"), textRows.data(), n + 1, dim,
             "TextEncoder");

    MultiArray textCondition = makeArray({1, slots, dim}, MultiArrayDataType::Float32);
    MultiArray speechCondition = makeArray({1, slots, dim}, MultiArrayDataType::Float32);
    MultiArray frameMask = makeArray({1, slots}, MultiArrayDataType::Float32);
    auto* textData = textCondition.data<float>();
    auto* speechData = speechCondition.data<float>();
    for (std::int64_t f = 0; f < featuresLength; ++f)
        std::copy_n(textRows.data() + index[f] * dim, dim, textData + f * dim);
    for (std::int64_t f = 0; f < promptFrames; ++f)
        for (std::int64_t d = 0; d < dim; ++d) speechData[f * dim + d] = mel[f][d] * K::featScale;
    for (std::int64_t f = featuresLength; f < slots; ++f) frameMask.data<float>()[f] = 1.0f;

    std::vector<float> state = LuxTtsSolver::gaussianNoise(seed, static_cast<std::size_t>(featuresLength * dim));
    MultiArray x = makeArray({1, slots, dim}, MultiArrayDataType::Float32);
    MultiArray t = makeArray({1}, MultiArrayDataType::Float32);
    MultiArray guidance = makeArray({1}, MultiArrayDataType::Float32);
    guidance.data<float>()[0] = K::guidanceScale;
    const auto times = LuxTtsSolver::timeSteps(K::numSteps, K::tShift);
    const auto decoder = store_->fmDecoder();
    std::vector<float> velocity(state.size());
    for (int k = 1; k <= K::numSteps; ++k) {
        const auto tCur = static_cast<float>(times[k - 1]), tNext = static_cast<float>(times[k]);
        t.data<float>()[0] = tCur;
        std::copy(state.begin(), state.end(), x.data<float>());
        const std::string stage = "FmDecoder step " + std::to_string(k - 1);
        const auto decoded = predict(stage, *decoder,
                                     {{"t", t}, {"x", x}, {"text_condition", textCondition},
                                      {"speech_condition", speechCondition}, {"guidance_scale", guidance},
                                      {"padding_mask", frameMask}});
        copyRows(output(*decoded, "v", stage, "no v output"), velocity.data(), featuresLength, dim, stage);
        for (std::size_t i = 0; i < state.size(); ++i) {
            const float x0 = state[i] + (1 - tCur) * velocity[i];
            state[i] = k == K::numSteps ? x0 : (1 - tNext) * (state[i] - tCur * velocity[i]) + tNext * x0;
        }
    }

    MultiArray melInput = makeArray({1, dim, bucket}, MultiArrayDataType::Float32);
    auto* melData = melInput.data<float>();
    const float floorLog = std::log(K::logMelFloor);
    for (std::int64_t c = 0; c < dim; ++c)
        for (std::int64_t j = 0; j < bucket; ++j)
            melData[c * bucket + j] =
                j < generated ? 10.0f * state[static_cast<std::size_t>((promptFrames + j) * dim + c)] : floorLog;
    const auto vocoder = store_->vocoder(bucket);
    const std::string vocoderStage = "Vocoder" + std::to_string(bucket);
    const auto vocoded = predict(vocoderStage, *vocoder, {{"mel", melInput}});
    const MultiArray audio = output(*vocoded, "audio", vocoderStage, "no audio output");
    const std::int64_t available = audio.shape().empty() ? audio.count() : audio.shape().back();
    const std::int64_t sampleCount = std::min(available, (generated - 1) * K::hop48k);
    std::vector<float> samples(static_cast<std::size_t>(std::max<std::int64_t>(sampleCount, 0)));
    copyRows(audio, samples.data(), 1, static_cast<std::int64_t>(samples.size()), vocoderStage);
    // The clamp below would pass NaN on and turn an infinity into a full-scale sample.
    platform::ml::requireFinite(samples, "audio", [&](const std::string& fault) {
        return LuxTtsError::inferenceFailed(vocoderStage, fault);
    });
    for (auto& sample : samples) {
        sample = std::clamp(sample, -1.0f, 1.0f);
        if (quiet) sample *= rms / K::targetRms;
    }

    logger_.info("LuxTTS synth: prompt " + std::to_string(promptFrames) + " frames, generated " +
                 std::to_string(generated) + " frames (bucket " + std::to_string(bucket) + "), " +
                 std::to_string(samples.size()) + " samples @48kHz");
    LuxTtsSynthesisResult result;
    result.samples = std::move(samples);
    result.promptFrames = static_cast<int>(promptFrames);
    result.generatedFrames = static_cast<int>(generated);
    result.featuresLength = static_cast<int>(featuresLength);
    return result;
}

}  // namespace kestrune::tts
