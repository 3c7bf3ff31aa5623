#include "kestrune/asr/parakeet/streaming/nemotron/multilingual/streaming_nemotron_multilingual_asr_manager.hpp"

#include <array>

#include "kestrune/asr/parakeet/streaming/streaming_asr_utils.hpp"
#include "kestrune/asr/shared/encoder_frames.hpp"
#include "kestrune/shared/asr_error.hpp"
#include "platform/ml/feature_provider.hpp"
#include "platform/ml/finite_values.hpp"
#include "platform/unicode/graphemes.hpp"
#include "platform/unicode/normalization.hpp"
#include "platform/unicode/whitespace.hpp"

namespace kestrune::asr {

using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;

namespace {

// Consumed samples are cut from the buffer's front only this many chunks at a time.
constexpr std::int64_t compactionChunks = 16;

platform::ml::ModelConfiguration fallbackConfiguration() {
    platform::ml::ModelConfiguration configuration;
    configuration.computeUnits = platform::ml::ComputeUnits::cpuAndNeuralEngine;
    configuration.allowLowPrecisionAccumulationOnGPU = true;
    return configuration;
}

MultiArray int32Array(std::vector<std::int64_t> shape, std::int32_t value) {
    MultiArray array(std::move(shape), MultiArrayDataType::Int32);
    array.fill(value);
    return array;
}

}  // namespace

StreamingNemotronMultilingualAsrManager::StreamingNemotronMultilingualAsrManager(
    std::optional<platform::ml::ModelConfiguration> configuration)
    : lastToken_(static_cast<std::int32_t>(config_.blankIdx)),
      currentPromptId_(static_cast<std::int32_t>(config_.defaultPromptId)),
      mlConfiguration_(configuration.value_or(fallbackConfiguration())) {}

StreamingNemotronMultilingualAsrManager::~StreamingNemotronMultilingualAsrManager() = default;

// MARK: settings

void StreamingNemotronMultilingualAsrManager::setPartialCallback(PartialCallback callback) {
    std::lock_guard guard(lock_);
    partialCallback_ = std::move(callback);
}

void StreamingNemotronMultilingualAsrManager::setLanguage(const std::optional<std::string>& language) {
    std::lock_guard guard(lock_);
    const std::int64_t prompt = config_.promptId(language);
    currentPromptId_ = static_cast<std::int32_t>(prompt);
    currentLanguageCode_ = language;
    logger_.info("Prompt id set to " + std::to_string(prompt) + " for language " + language.value_or("auto"));
    if (!useForcedPrefix_) return;
    try {
        applyForcedPrefixIfNeeded();
    } catch (const std::exception& error) {
        logger_.error(std::string("Forced prefix seeding failed: ") + error.what());
    }
}

void StreamingNemotronMultilingualAsrManager::setForcedPrefix(bool enabled) {
    std::lock_guard guard(lock_);
    useForcedPrefix_ = enabled;
    logger_.info(std::string("Forced prefix ") + (enabled ? "enabled" : "disabled"));
    if (!enabled) return;
    try {
        applyForcedPrefixIfNeeded();
    } catch (const std::exception& error) {
        logger_.error(std::string("Forced prefix seeding failed: ") + error.what());
    }
}

bool StreamingNemotronMultilingualAsrManager::forcedPrefixEnabled() const {
    std::lock_guard guard(lock_);
    return useForcedPrefix_;
}

void StreamingNemotronMultilingualAsrManager::setPromptId(std::int64_t promptId) {
    std::lock_guard guard(lock_);
    currentPromptId_ = static_cast<std::int32_t>(promptId);
}

std::int64_t StreamingNemotronMultilingualAsrManager::promptId() const {
    std::lock_guard guard(lock_);
    return currentPromptId_;
}

std::optional<std::string> StreamingNemotronMultilingualAsrManager::detectedLanguage() const {
    std::lock_guard guard(lock_);
    return firstDetectedLanguage_;
}

NemotronMultilingualStreamingConfig StreamingNemotronMultilingualAsrManager::config() const {
    std::lock_guard guard(lock_);
    return config_;
}

platform::ml::ModelConfiguration StreamingNemotronMultilingualAsrManager::mlConfiguration() const {
    std::lock_guard guard(lock_);
    return mlConfiguration_;
}

bool StreamingNemotronMultilingualAsrManager::appendTerminalPunctuation() const {
    std::lock_guard guard(lock_);
    return appendTerminalPunctuation_;
}

void StreamingNemotronMultilingualAsrManager::setAppendTerminalPunctuation(bool append) {
    std::lock_guard guard(lock_);
    appendTerminalPunctuation_ = append;
}

#define KESTRUNE_STATISTIC(type, name)                                      \
    type StreamingNemotronMultilingualAsrManager::name() const {            \
        std::lock_guard guard(lock_);                                        \
        return name##_;                                                      \
    }
KESTRUNE_STATISTIC(std::uint64_t, prepNanos)
KESTRUNE_STATISTIC(std::uint64_t, encNanos)
KESTRUNE_STATISTIC(std::uint64_t, decNanos)
KESTRUNE_STATISTIC(std::int64_t, chunkCount)
KESTRUNE_STATISTIC(std::int64_t, vadSkipCount)
KESTRUNE_STATISTIC(std::int64_t, specWindowsTotal)
KESTRUNE_STATISTIC(std::int64_t, specWindowsAllBlank)
KESTRUNE_STATISTIC(std::int64_t, specWindowsHitNonBlank)
KESTRUNE_STATISTIC(std::int64_t, detectedBlankSpanCount)
KESTRUNE_STATISTIC(std::int64_t, blankRescueCount)
#undef KESTRUNE_STATISTIC

// MARK: driver

bool StreamingNemotronMultilingualAsrManager::hasDecodePath() const {
    return melExtractor_ && encoder_ &&
           (decoderJoint_ || decoderJointNoEncProj_ || decoderJointArgmax_ || (decoder_ && joint_));
}

void StreamingNemotronMultilingualAsrManager::appendAudio(const platform::audio::PcmBuffer& buffer) {
    std::lock_guard guard(lock_);
    const std::vector<float> samples = audioConverter_.resampleBuffer(buffer);
    audioBuffer_.insert(audioBuffer_.end(), samples.begin(), samples.end());
}

std::string StreamingNemotronMultilingualAsrManager::process(const platform::audio::PcmBuffer& buffer) {
    std::lock_guard guard(lock_);
    const std::vector<float> samples = audioConverter_.resampleBuffer(buffer);
    return process(std::span<const float>(samples));
}

void StreamingNemotronMultilingualAsrManager::decodeChunk(const std::vector<float>& chunk,
                                                          const std::optional<std::vector<float>>& nextChunk) {
    if (!blankRescueOn() || inBlankRescue_) {
        processChunk(chunk, nextChunk);
        return;
    }
    const std::int64_t startFrame = rescueFrameCursor_;
    processChunk(chunk, nextChunk);
    rescueFrameCursor_ += static_cast<std::int64_t>(chunk.size()) / encoderFrameSamples;
    updateRescueSpans(chunk, startFrame);
}

std::string StreamingNemotronMultilingualAsrManager::process(std::span<const float> samples) {
    std::lock_guard guard(lock_);
    if (!hasDecodePath()) throw ASRError::notInitialized();
    audioBuffer_.insert(audioBuffer_.end(), samples.begin(), samples.end());
    const std::int64_t chunkLength = config_.chunkSamples();
    if (chunkLength <= 0) return "";
    while (static_cast<std::int64_t>(audioBuffer_.size()) - audioBufferOffset_ >= chunkLength) {
        const auto start = audioBuffer_.begin() + audioBufferOffset_;
        const std::vector<float> chunk(start, start + chunkLength);
        std::optional<std::vector<float>> nextChunk;
        // Handed over only so the pipeline can work ahead on it; it is decoded by the next turn.
        if (static_cast<std::int64_t>(audioBuffer_.size()) - audioBufferOffset_ >= 2 * chunkLength)
            nextChunk.emplace(start + chunkLength, start + 2 * chunkLength);
        decodeChunk(chunk, nextChunk);
        audioBufferOffset_ += chunkLength;
        if (audioBufferOffset_ > compactionChunks * chunkLength) {
            audioBuffer_.erase(audioBuffer_.begin(), audioBuffer_.begin() + audioBufferOffset_);
            audioBufferOffset_ = 0;
        }
    }
    return "";
}

std::string StreamingNemotronMultilingualAsrManager::finish() {
    std::lock_guard guard(lock_);
    if (!hasDecodePath() || !tokenizer_) throw ASRError::notInitialized();
    const std::int64_t chunkLength = config_.chunkSamples();
    if (static_cast<std::int64_t>(audioBuffer_.size()) - audioBufferOffset_ >= 1 && chunkLength > 0) {
        audioBuffer_.erase(audioBuffer_.begin(), audioBuffer_.begin() + audioBufferOffset_);
        audioBufferOffset_ = 0;
        // Every whole chunk still buffered, then the rest padded: nothing appended is dropped.
        StreamingAsrUtils::processRemainingAudio(audioBuffer_, chunkLength, [this](const std::vector<float>& chunk) {
            decodeChunk(chunk, std::nullopt);
        });
    }
    if (blankRescueOn() && rescueSpanOpen_) closeSpanAndMaybeRescue();

    const NemotronMultilingualDecoded decoded = tokenizer_->decode(accumulatedTokenIds_);
    if (!firstDetectedLanguage_) firstDetectedLanguage_ = decoded.detectedLanguage;
    lastFinishTokenCount_ = static_cast<std::int64_t>(accumulatedTokenIds_.size());
    lastFinishDetectedLanguage_ = firstDetectedLanguage_;
    lastFinishProcessedChunks_ = processedChunks_;
    lastFinishTokenTimings_ = accumulatedTokenTimings_;
    accumulatedTokenIds_.clear();
    accumulatedTokenTimings_.clear();
    resetVocabularyMatch();
    if (appendTerminalPunctuation_) return tidyTerminalPunctuation(decoded.text, lastFinishDetectedLanguage_);
    return decoded.text;
}

StreamingNemotronMultilingualAsrManager::FinishedText StreamingNemotronMultilingualAsrManager::finishWithTokenTimings() {
    std::lock_guard guard(lock_);
    std::string text = finish();
    return {std::move(text), lastFinishTokenTimings_};
}

StreamingNemotronMultilingualAsrManager::DecodeStats StreamingNemotronMultilingualAsrManager::lastDecodeStats() const {
    std::lock_guard guard(lock_);
    return {lastFinishTokenCount_, lastFinishDetectedLanguage_, lastFinishProcessedChunks_};
}

std::string StreamingNemotronMultilingualAsrManager::getPartialTranscript() {
    std::lock_guard guard(lock_);
    if (!tokenizer_) return "";
    NemotronMultilingualDecoded decoded = tokenizer_->decode(accumulatedTokenIds_);
    if (!firstDetectedLanguage_) firstDetectedLanguage_ = decoded.detectedLanguage;
    return std::move(decoded.text);
}

std::vector<TokenTiming> StreamingNemotronMultilingualAsrManager::getTokenTimings() const {
    std::lock_guard guard(lock_);
    return accumulatedTokenTimings_;
}

std::string StreamingNemotronMultilingualAsrManager::tidyTerminalPunctuation(std::string_view text,
                                                                             const std::optional<std::string>& language) {
    const std::string_view trimmed = platform::unicode::trimmingWhiteSpace(text);
    if (trimmed.empty()) return std::string(text);
    const auto characters = platform::unicode::graphemes(trimmed);
    std::string result = platform::unicode::uppercased(characters.front());
    result += trimmed.substr(characters.front().size());
    static const std::array<std::string_view, 7> terminals = {".", "!", "?", "。", "！", "？", "…"};
    for (const auto terminal : terminals) {
        if (characters.back() == terminal) return result;
    }
    const bool cjk = language && (language->starts_with("zh") || language->starts_with("ja"));
    result += cjk ? "。" : ".";
    return result;
}

void StreamingNemotronMultilingualAsrManager::resetStates() {
    resetStatesForRescue();
    resetRescueState();
}

void StreamingNemotronMultilingualAsrManager::applyForcedPrefixIfNeeded() {
    if (!useForcedPrefix_ || !currentLanguageCode_ || !tokenizer_ || !decoder_ || !hState_ || !cState_) return;
    const auto tagId = tokenizer_->langTagTokenId(*currentLanguageCode_);
    if (!tagId) {
        logger_.info("Forced prefix: no lang-tag token for " + *currentLanguageCode_ + "; skipping seed");
        return;
    }
    platform::ml::DictionaryFeatureProvider input;
    input.set("token", int32Array({1, 1}, static_cast<std::int32_t>(*tagId)));
    input.set("token_length", int32Array({1}, 1));
    input.set("h_in", *hState_);
    input.set("c_in", *cState_);
    const auto output = platform::ml::finitePrediction(*decoder_, input);
    const auto h = output->featureValue("h_out");
    const auto c = output->featureValue("c_out");
    if (!h || !h->multiArrayValue() || !c || !c->multiArrayValue()) {
        logger_.warning("Forced prefix: decoder did not return h_out/c_out; skipping");
        return;
    }
    hState_ = *h->multiArrayValue();
    cState_ = *c->multiArrayValue();
    lastToken_ = static_cast<std::int32_t>(*tagId);
    if (!firstDetectedLanguage_) firstDetectedLanguage_ = currentLanguageCode_;
    logger_.info("Forced prefix: seeded decoder with lang-tag token id " + std::to_string(*tagId) + " for " +
                 *currentLanguageCode_);
}

void StreamingNemotronMultilingualAsrManager::reset() {
    std::lock_guard guard(lock_);
    audioBuffer_.clear();
    accumulatedTokenIds_.clear();
    accumulatedTokenTimings_.clear();
    processedChunks_ = 0;
    absoluteFrameBase_ = 0;
    lastFinishTokenTimings_.clear();
    audioBufferOffset_ = 0;
    firstDetectedLanguage_.reset();
    resetVocabularyMatch();
    try {
        resetStates();
    } catch (const std::exception& error) {
        logger_.error(std::string("Failed to reset states: ") + error.what());
    }
    if (!useForcedPrefix_) return;
    try {
        applyForcedPrefixIfNeeded();
    } catch (const std::exception& error) {
        logger_.error(std::string("Forced prefix seeding failed: ") + error.what());
    }
}

void StreamingNemotronMultilingualAsrManager::cleanup() {
    std::lock_guard guard(lock_);
    reset();
    melExtractor_.reset();
    prefetchMelExtractor_.reset();
    encoder_.reset();
    decoder_.reset();
    joint_.reset();
    tokenizer_.reset();
    cacheChannel_.reset();
    cacheTime_.reset();
    cacheLen_.reset();
    melCache_.reset();
    hState_.reset();
    cState_.reset();
    logger_.info("StreamingNemotronMultilingualAsrManager resources cleaned up");
}

}  // namespace kestrune::asr
