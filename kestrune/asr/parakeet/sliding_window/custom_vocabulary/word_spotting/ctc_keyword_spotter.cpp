#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/word_spotting/ctc_keyword_spotter.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/context_biasing_constants.hpp"
#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/word_spotting/ctc_dp_algorithm.hpp"
#include "kestrune/asr/shared/feature_frames.hpp"
#include "kestrune/asr/shared/finite_scores.hpp"
#include "kestrune/shared/asr_error.hpp"
#include "platform/ml/finite_values.hpp"
#include "platform/ml/tensor.hpp"

namespace kestrune::asr {
namespace {

using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;
using Constants = ContextBiasingConstants;

std::vector<float> logSoftmax(std::vector<float> row, float temperature) {
    if (row.empty()) return row;
    if (temperature != 1.0f)
        for (auto& value : row) value /= temperature;
    const float maximum = *std::max_element(row.begin(), row.end());
    float sum = 0;
    for (const float value : row) sum += std::exp(value - maximum);
    const float logSum = std::log(sum);
    for (auto& value : row) value = value - maximum - logSum;
    return row;
}

std::vector<float> normalizedRow(std::vector<float> row, std::int64_t blankId, float temperature, float blankBias) {
    row = logSoftmax(std::move(row), temperature);
    if (blankBias != 0 && blankId >= 0 && blankId < static_cast<std::int64_t>(row.size())) row[std::size_t(blankId)] -= blankBias;
    return row;
}

}  // namespace

float CtcKeywordSpotter::averageLogProbability(float a, float b) {
    const float maximum = std::max(a, b);
    if (maximum == negativeInfinity) return negativeInfinity;
    return maximum + std::log(std::exp(a - maximum) + std::exp(b - maximum)) - 0.6931472f;
}

CtcKeywordSpotter::LogProbs CtcKeywordSpotter::applyLogSoftmax(const LogProbs& rawLogits, std::int64_t blankId,
                                                               float temperature, float blankBias) {
    LogProbs result;
    for (const auto& row : rawLogits) result.push_back(normalizedRow(row, blankId, temperature, blankBias));
    return result;
}

CtcKeywordSpotter::CtcLogProbResult CtcKeywordSpotter::computeWithStagedModels(std::span<const float> audioSamples) const {
    const std::int64_t valid = std::min<std::int64_t>(static_cast<std::int64_t>(audioSamples.size()), maxModelSamples_);
    std::vector<std::int64_t> audioShape{maxModelSamples_};
    MultiArrayDataType audioType = MultiArrayDataType::Float32;
    for (const auto& input : models_.melSpectrogram->modelDescription().inputs) {
        if (input.name != "audio" || !input.multiArrayConstraint) continue;
        if (input.multiArrayConstraint->shape.size() == 2) audioShape = {1, maxModelSamples_};
        if (input.multiArrayConstraint->dataType == MultiArrayDataType::Float16) audioType = MultiArrayDataType::Float16;
    }
    MultiArray audio(audioShape, audioType);
    for (std::int64_t i = 0; i < valid; ++i) audio.setValue(i, audioSamples[std::size_t(i)]);
    MultiArray audioLength({1}, MultiArrayDataType::Int32);
    audioLength.setValue(0, static_cast<double>(valid));
    const platform::ml::PredictionOptions options;
    const auto melOutput = platform::ml::finitePrediction(*models_.melSpectrogram,
        platform::ml::DictionaryFeatureProvider{{"audio", audio}, {"audio_length", audioLength}}, options);

    const auto mel = outputArray(*melOutput, "melspectrogram_features");
    if (!mel) throw ASRError::processingFailed("Missing melspectrogram_features from CTC MelSpectrogram model");
    std::optional<std::int64_t> melLength;
    if (const auto reported = outputArray(*melOutput, "mel_length"))
        melLength = static_cast<std::int64_t>(reported->value(0));
    else if (!mel->shape().empty())
        melLength = mel->shape().back();
    if (mel->shape().size() == 4) melLength = mel->shape()[2];
    if (!melLength && !mel->shape().empty()) melLength = mel->shape().back();
    if (!melLength || *melLength < 1) throw ASRError::processingFailed("Invalid mel_length for CTC encoder input");

    platform::ml::DictionaryFeatureProvider encoderInput{{"melspectrogram_features", *mel}};
    MultiArray length({1}, MultiArrayDataType::Int32);
    length.setValue(0, static_cast<double>(*melLength));
    encoderInput.set("mel_length", length);
    MultiArray one({1, 1, 1, 1}, MultiArrayDataType::Float16);
    one.setValue(0, 1.0);
    encoderInput.set("input_1", one);
    const auto encoderOutput = platform::ml::finitePrediction(*models_.encoder, encoderInput, options);
    auto logits = outputArray(*encoderOutput, "ctc_head_raw_output");
    if (!logits) logits = outputArray(*encoderOutput, "ctc_head_output");
    if (!logits)
        throw ASRError::processingFailed(
            "Missing CTC head output from encoder model (expected ctc_head_raw_output or ctc_head_output)");

    const auto& shape = logits->shape();
    if (shape.size() != 3 && shape.size() != 4)
        throw ASRError::processingFailed("Unexpected CTC output rank: " + platform::ml::shapeText(shape));
    const std::int64_t frames = shape.size() == 3 ? shape[1] : shape[3];
    const std::int64_t classes = shape.size() == 3 ? shape[2] : shape[1];
    LogProbs logProbs;
    if (frames >= 1 && classes >= 1) {
        for (std::int64_t t = 0; t < frames; ++t) {
            std::vector<float> row(static_cast<std::size_t>(classes));
            for (std::int64_t v = 0; v < classes; ++v)
                row[std::size_t(v)] = static_cast<float>(shape.size() == 3 ? logits->valueAt({0, t, v}) : logits->valueAt({0, v, 0, t}));
            logProbs.push_back(normalizedRow(std::move(row), blankId_, temperature_, blankBias_));
        }
    }

    // Frames that saw only the silence after the audio are dropped.
    if (!logProbs.empty() && valid < maxModelSamples_) {
        const double samplesPerFrame = static_cast<double>(maxModelSamples_) / static_cast<double>(logProbs.size());
        const auto validFrames = static_cast<std::int64_t>(std::ceil(static_cast<double>(valid) / samplesPerFrame));
        const std::int64_t kept = validFrames >= 1 ? std::min<std::int64_t>(static_cast<std::int64_t>(logProbs.size()), validFrames) : 1;
        logProbs.resize(static_cast<std::size_t>(kept));
    }
    const auto kept = static_cast<std::int64_t>(logProbs.size());
    const double frameDuration =
        kept > 0 ? static_cast<double>(valid) / static_cast<double>(kept) / static_cast<double>(sampleRate_) : 0.0;
    return {std::move(logProbs), frameDuration, kept, valid};
}

CtcKeywordSpotter::CtcLogProbResult CtcKeywordSpotter::computeLogProbsChunked(const std::vector<float>& audioSamples) const {
    const auto total = static_cast<std::int64_t>(audioSamples.size());
    const std::int64_t stride = maxModelSamples_ - chunkOverlapSamples_;
    std::vector<CtcLogProbResult> chunks;
    for (std::int64_t start = 0; start < total; start += stride) {
        const std::int64_t end = std::min(total, start + maxModelSamples_);
        chunks.push_back(computeWithStagedModels(std::span(audioSamples).subspan(std::size_t(start), std::size_t(end - start))));
        if (start + maxModelSamples_ >= total) break;
    }
    if (chunks.empty() || chunks.front().frameDuration <= 0) return {};
    const double frameDuration = chunks.front().frameDuration;
    const auto overlapFrames = static_cast<std::int64_t>(
        (static_cast<double>(chunkOverlapSamples_) / static_cast<double>(sampleRate_)) / frameDuration);
    LogProbs gathered = std::move(chunks.front().logProbs);
    for (std::size_t c = 1; c < chunks.size(); ++c) {
        auto& frames = chunks[c].logProbs;
        if (frames.empty()) continue;
        const std::int64_t n = std::min(static_cast<std::int64_t>(gathered.size()), overlapFrames);
        const std::int64_t m = std::min(static_cast<std::int64_t>(frames.size()), n);
        for (std::int64_t j = 0; j < m; ++j) {
            auto& kept = gathered[gathered.size() - std::size_t(m) + std::size_t(j)];
            const auto& incoming = frames[std::size_t(j)];
            const std::size_t width = std::min(kept.size(), incoming.size());
            for (std::size_t v = 0; v < width; ++v) kept[v] = averageLogProbability(kept[v], incoming[v]);
        }
        if (n < static_cast<std::int64_t>(frames.size()))
            gathered.insert(gathered.end(), frames.begin() + n, frames.end());
    }
    const auto count = static_cast<std::int64_t>(gathered.size());
    return {std::move(gathered), frameDuration, count, total};
}

CtcKeywordSpotter::SpotKeywordsResult CtcKeywordSpotter::spotKeywordsWithLogProbs(
    const std::vector<float>& audioSamples, const CustomVocabularyContext& customVocabulary,
    std::optional<float> minScore) const {
    if (audioSamples.empty()) return {};
    const auto result = static_cast<std::int64_t>(audioSamples.size()) <= maxModelSamples_
                            ? computeWithStagedModels(audioSamples)
                            : computeLogProbsChunked(audioSamples);
    return spotKeywordsFromLogProbs(result.logProbs, result.frameDuration, customVocabulary, minScore);
}

CtcKeywordSpotter::SpotKeywordsResult CtcKeywordSpotter::spotKeywordsFromLogProbs(
    const LogProbs& logProbs, double frameDuration, const CustomVocabularyContext& customVocabulary,
    std::optional<float> minScore) const {
    if (logProbs.empty()) return {};
    SpotKeywordsResult result{{}, logProbs, frameDuration, static_cast<std::int64_t>(logProbs.size())};
    for (const auto& term : customVocabulary.terms) {
        const auto* tokens = customVocabulary.spottingTokens(term);
        if (!tokens) continue;
        const auto count = static_cast<std::int64_t>(tokens->size());
        const float threshold =
            minScore ? *minScore - Constants::thresholdRelaxationPerToken *
                                       static_cast<float>(std::max<std::int64_t>(0, count - Constants::baselineTokenCountForThreshold))
                     : Constants::defaultMinSpotterScore;
        for (const auto& found : CtcDPAlgorithm::ctcWordSpotMultiple(logProbs, *tokens, threshold, true, blankId_))
            result.detections.push_back({term, found.score, result.totalFrames, found.startFrame, found.endFrame,
                                         static_cast<double>(found.startFrame) * frameDuration,
                                         static_cast<double>(found.endFrame) * frameDuration});
    }
    return result;
}

CtcKeywordSpotter::ConstrainedMatch CtcKeywordSpotter::ctcWordSpotConstrained(
    const LogProbs& logProbs, const std::vector<std::int64_t>& keywordTokens, std::int64_t searchStartFrame,
    std::int64_t searchEndFrame) const {
    const std::int64_t start = std::max<std::int64_t>(0, searchStartFrame);
    const std::int64_t end = std::min(static_cast<std::int64_t>(logProbs.size()), searchEndFrame);
    if (keywordTokens.empty() || end - start <= 0) return {negativeInfinity, start, start};
    const LogProbs window(logProbs.begin() + start, logProbs.begin() + end);
    const auto tokens = keywordTokens.size();
    if (window.size() < tokens) return {negativeInfinity, start, start};
    const auto table = CtcDPAlgorithm::fillDPTable(window, keywordTokens, blankId_);
    float best = -FLT_MAX;
    std::size_t bestRow = 0;
    for (std::size_t t = tokens; t <= window.size(); ++t) {
        if (table.dp[t][tokens] > best) {
            best = table.dp[t][tokens];
            bestRow = t;
        }
    }
    const std::int64_t counted = CtcDPAlgorithm::nonWildcardCount(keywordTokens);
    const float score = counted > 0 ? best / static_cast<float>(counted) : best;
    return {score, start + table.backtrack[bestRow][tokens], start + table.lastMatch[bestRow][tokens]};
}

}  // namespace kestrune::asr
