#include "kestrune/asr/cohere/cohere_pipeline.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "kestrune/asr/shared/token_stream_merge.hpp"
#include "platform/ml/finite_values.hpp"

namespace kestrune::asr {
namespace {

using platform::ml::DictionaryFeatureProvider;
using platform::ml::MultiArray;
using DataType = platform::ml::MultiArrayDataType;
using Clock = std::chrono::steady_clock;

constexpr std::int64_t windowHop = 480000;  // 30 s

double secondsBetween(Clock::time_point start, Clock::time_point end) {
    return std::chrono::duration<double>(end - start).count();
}

}  // namespace

CoherePipeline::CoherePipeline(std::shared_ptr<const CohereMelSpectrogram> mel) : melExtractor_(std::move(mel)) {
    if (!melExtractor_ || melExtractor_->config().nMels < CohereAsrConfig::numMelBins)
        throw CohereAsrError::invalidInput("The encoder needs 128 mel bins");
}

std::int64_t CoherePipeline::encoderValidFrames(std::int64_t featureLength, std::int64_t encoderSeqLen,
                                                std::int64_t melFrames, std::int64_t encoderFrames) {
    const auto scaled = std::int64_t(std::ceil(double(featureLength) * double(encoderFrames) / double(melFrames)));
    return std::max<std::int64_t>(1, std::min(encoderSeqLen, scaled));
}

std::pair<MultiArray, std::int64_t> CoherePipeline::runEncoder(const std::vector<std::vector<float>>& paddedMel,
                                                               std::int64_t featureLength,
                                                               const platform::ml::Model& encoder) const {
    MultiArray features({1, CohereAsrConfig::numMelBins, fixedMelFrames}, DataType::Float32);
    float* target = features.data<float>();
    for (std::size_t b = 0; b < std::size_t(CohereAsrConfig::numMelBins); ++b)
        std::copy_n(paddedMel[b].begin(), fixedMelFrames, target + b * fixedMelFrames);
    MultiArray length({1}, DataType::Int32);
    length.data<std::int32_t>()[0] = std::int32_t(featureLength);
    const auto output = platform::ml::finitePrediction(encoder, DictionaryFeatureProvider{{"input_features", features}, {"feature_length", length}});
    const auto hidden = output->featureValue("hidden_states");
    if (!hidden || !hidden->multiArrayValue())
        throw CohereAsrError::encodingFailed("Encoder output missing 'hidden_states'");
    const auto states = *hidden->multiArrayValue();
    if (states.shape().size() < 2)
        throw CohereAsrError::encodingFailed("Encoder output 'hidden_states' has fewer than two dimensions");
    return {states, encoderValidFrames(featureLength, states.shape()[1], fixedMelFrames, encoderFramesPerWindow)};
}

CoherePipeline::WindowResult CoherePipeline::transcribeWindow(std::span<const float> audio, const LoadedModels& models,
                                                              CohereAsrConfig::Language language, int maxNewTokens,
                                                              float repetitionPenalty, int noRepeatNgram) const {
    auto computed = melExtractor_->compute(audio);
    const auto fitted = CohereMelSpectrogram::padOrTruncate(std::move(computed.mel), computed.validFrames, fixedMelFrames);
    if (fitted.featureLength < 1) throw CohereAsrError::invalidInput("Audio too short to extract mel features");
    WindowResult result;
    const auto encodeStart = Clock::now();
    const auto [hidden, validFrames] = runEncoder(fitted.mel, fitted.featureLength, *models.encoder);
    const auto decodeStart = Clock::now();
    result.tokens = decodeCacheExternal(hidden, validFrames, language, maxNewTokens, repetitionPenalty, noRepeatNgram,
                                        *models.decoder, usesStaticSelfMask(models.decoderVariant));
    result.encoderSeconds = secondsBetween(encodeStart, decodeStart);
    result.decoderSeconds = secondsBetween(decodeStart, Clock::now());
    return result;
}

CoherePipeline::TranscriptionResult CoherePipeline::transcribe(std::span<const float> audio, const LoadedModels& models,
                                                               CohereAsrConfig::Language language, int maxNewTokens,
                                                               float repetitionPenalty, int noRepeatNgram) const {
    const auto start = Clock::now();
    // The whole audio is analysed (its statistics normalise the features); what lies beyond the
    // encoder's window falls away when the features are fitted.
    auto decoded = transcribeWindow(audio, models, language, maxNewTokens, repetitionPenalty, noRepeatNgram);
    TranscriptionResult result;
    result.text = textOf(decoded.tokens, models);
    result.tokenIds = std::move(decoded.tokens);
    result.encoderSeconds = decoded.encoderSeconds;
    result.decoderSeconds = decoded.decoderSeconds;
    result.totalSeconds = secondsBetween(start, Clock::now());
    return result;
}

std::vector<std::pair<std::int64_t, std::int64_t>> CoherePipeline::longWindows(std::int64_t sampleCount) {
    std::vector<std::pair<std::int64_t, std::int64_t>> windows;
    for (std::int64_t start = 0;; start += windowHop) {
        windows.emplace_back(start, std::min<std::int64_t>(start + CohereAsrConfig::maxSamples, sampleCount));
        if (start + CohereAsrConfig::maxSamples >= sampleCount) break;
    }
    return windows;
}

CoherePipeline::TranscriptionResult CoherePipeline::transcribeLong(std::span<const float> audio,
                                                                   const LoadedModels& models,
                                                                   CohereAsrConfig::Language language, int maxNewTokens,
                                                                   float repetitionPenalty, int noRepeatNgram) const {
    if (audio.size() <= std::size_t(CohereAsrConfig::maxSamples))
        return transcribe(audio, models, language, maxNewTokens, repetitionPenalty, noRepeatNgram);
    const auto start = Clock::now();
    TranscriptionResult result;
    for (const auto& [begin, end] : longWindows(std::int64_t(audio.size()))) {
        auto decoded = transcribeWindow(audio.subspan(std::size_t(begin), std::size_t(end - begin)), models, language,
                                        maxNewTokens, repetitionPenalty, noRepeatNgram);
        result.tokenIds = mergeTokenStreams(result.tokenIds, decoded.tokens, 32, 4);
        result.encoderSeconds += decoded.encoderSeconds;
        result.decoderSeconds += decoded.decoderSeconds;
    }
    result.text = textOf(result.tokenIds, models);
    result.totalSeconds = secondsBetween(start, Clock::now());
    return result;
}

}  // namespace kestrune::asr
