#include "kestrune/asr/parakeet/streaming/nemotron/multilingual/streaming_nemotron_multilingual_asr_manager.hpp"

#include <array>

#include "kestrune/asr/parakeet/streaming/streaming_asr_utils.hpp"
#include "kestrune/asr/shared/encoder_frames.hpp"
#include "kestrune/shared/asr_error.hpp"
#include "platform/base/locked_field.hpp"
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
    : currentPromptId_(static_cast<std::int32_t>(config_.defaultPromptId)),
      mlConfiguration_(configuration.value_or(fallbackConfiguration())) {
    stream_.carried.lastToken = static_cast<std::int32_t>(config_.blankIdx);
}

StreamingNemotronMultilingualAsrManager::~StreamingNemotronMultilingualAsrManager() = default;

// MARK: settings

void StreamingNemotronMultilingualAsrManager::setPartialCallback(PartialCallback callback) {
    platform::lockedStore(lock_, partialCallback_, std::move(callback));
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
    return platform::lockedCopy(lock_, useForcedPrefix_);
}

void StreamingNemotronMultilingualAsrManager::setPromptId(std::int64_t promptId) {
    std::lock_guard guard(lock_);
    currentPromptId_ = static_cast<std::int32_t>(promptId);
}

std::int64_t StreamingNemotronMultilingualAsrManager::promptId() const {
    return platform::lockedCopy(lock_, currentPromptId_);
}

std::optional<std::string> StreamingNemotronMultilingualAsrManager::detectedLanguage() const {
    std::lock_guard guard(lock_);
    return stream_.firstDetectedLanguage;
}

NemotronMultilingualStreamingConfig StreamingNemotronMultilingualAsrManager::config() const {
    return platform::lockedCopy(lock_, config_);
}

platform::ml::ModelConfiguration StreamingNemotronMultilingualAsrManager::mlConfiguration() const {
    return platform::lockedCopy(lock_, mlConfiguration_);
}

bool StreamingNemotronMultilingualAsrManager::appendTerminalPunctuation() const {
    return platform::lockedCopy(lock_, appendTerminalPunctuation_);
}

void StreamingNemotronMultilingualAsrManager::setAppendTerminalPunctuation(bool append) {
    platform::lockedStore(lock_, appendTerminalPunctuation_, append);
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
#undef KESTRUNE_STATISTIC

std::int64_t StreamingNemotronMultilingualAsrManager::detectedBlankSpanCount() const {
    std::lock_guard guard(lock_);
    return stream_.rescue.detectedBlankSpanCount;
}

std::int64_t StreamingNemotronMultilingualAsrManager::blankRescueCount() const {
    std::lock_guard guard(lock_);
    return stream_.rescue.blankRescueCount;
}

// MARK: driver

bool StreamingNemotronMultilingualAsrManager::hasDecodePath() const {
    const Models& models = models_;
    return models.melExtractor && models.encoder &&
           (models.decoderJoint || models.decoderJointNoEncProj || models.decoderJointArgmax ||
            (models.decoder && models.joint));
}

void StreamingNemotronMultilingualAsrManager::appendAudio(const platform::audio::PcmBuffer& buffer) {
    std::lock_guard guard(lock_);
    StreamingAsrUtils::appendAudio(buffer, audioConverter_, stream_.audioBuffer);
}

std::string StreamingNemotronMultilingualAsrManager::process(const platform::audio::PcmBuffer& buffer) {
    std::lock_guard guard(lock_);
    const std::vector<float> samples = audioConverter_.resampleBuffer(buffer);
    return process(std::span<const float>(samples));
}

void StreamingNemotronMultilingualAsrManager::decodeChunk(const std::vector<float>& chunk,
                                                          const std::optional<std::vector<float>>& nextChunk) {
    if (!blankRescueOn() || stream_.rescue.inRescue) {
        processChunk(chunk, nextChunk);
        return;
    }
    const std::int64_t startFrame = stream_.rescue.frameCursor;
    processChunk(chunk, nextChunk);
    stream_.rescue.frameCursor += static_cast<std::int64_t>(chunk.size()) / encoderFrameSamples;
    updateRescueSpans(chunk, startFrame);
}

std::string StreamingNemotronMultilingualAsrManager::process(std::span<const float> samples) {
    std::lock_guard guard(lock_);
    auto& buffer = stream_.audioBuffer;
    auto& offset = stream_.audioBufferOffset;
    if (!hasDecodePath()) throw ASRError::notInitialized();
    buffer.insert(buffer.end(), samples.begin(), samples.end());
    const std::int64_t chunkLength = config_.chunkSamples();
    if (chunkLength <= 0) return "";
    while (static_cast<std::int64_t>(buffer.size()) - offset >= chunkLength) {
        const auto start = buffer.begin() + offset;
        const std::vector<float> chunk(start, start + chunkLength);
        std::optional<std::vector<float>> nextChunk;
        // Handed over only so the pipeline can work ahead on it; it is decoded by the next turn.
        if (static_cast<std::int64_t>(buffer.size()) - offset >= 2 * chunkLength)
            nextChunk.emplace(start + chunkLength, start + 2 * chunkLength);
        decodeChunk(chunk, nextChunk);
        offset += chunkLength;
        if (offset > compactionChunks * chunkLength) {
            buffer.erase(buffer.begin(), buffer.begin() + offset);
            offset = 0;
        }
    }
    return "";
}

std::string StreamingNemotronMultilingualAsrManager::finish() {
    std::lock_guard guard(lock_);
    auto& buffer = stream_.audioBuffer;
    auto& offset = stream_.audioBufferOffset;
    if (!hasDecodePath() || !models_.tokenizer) throw ASRError::notInitialized();
    const std::int64_t chunkLength = config_.chunkSamples();
    if (static_cast<std::int64_t>(buffer.size()) - offset >= 1 && chunkLength > 0) {
        buffer.erase(buffer.begin(), buffer.begin() + offset);
        offset = 0;
        // Every whole chunk still buffered, then the rest padded: nothing appended is dropped.
        StreamingAsrUtils::processRemainingAudio(buffer, chunkLength, [this](const std::vector<float>& chunk) {
            decodeChunk(chunk, std::nullopt);
        });
    }
    if (blankRescueOn() && stream_.rescue.spanOpen) closeSpanAndMaybeRescue();

    const NemotronMultilingualDecoded decoded = models_.tokenizer->decode(stream_.tokenIds);
    if (!stream_.firstDetectedLanguage) stream_.firstDetectedLanguage = decoded.detectedLanguage;
    lastFinishTokenCount_ = static_cast<std::int64_t>(stream_.tokenIds.size());
    lastFinishDetectedLanguage_ = stream_.firstDetectedLanguage;
    lastFinishProcessedChunks_ = stream_.processedChunks;
    stream_.lastFinishTokenTimings = stream_.tokenTimings;
    stream_.tokenIds.clear();
    stream_.tokenTimings.clear();
    resetVocabularyMatch();
    if (appendTerminalPunctuation_) return tidyTerminalPunctuation(decoded.text, lastFinishDetectedLanguage_);
    return decoded.text;
}

StreamingNemotronMultilingualAsrManager::FinishedText StreamingNemotronMultilingualAsrManager::finishWithTokenTimings() {
    std::lock_guard guard(lock_);
    std::string text = finish();
    return {std::move(text), stream_.lastFinishTokenTimings};
}

StreamingNemotronMultilingualAsrManager::DecodeStats StreamingNemotronMultilingualAsrManager::lastDecodeStats() const {
    std::lock_guard guard(lock_);
    return {lastFinishTokenCount_, lastFinishDetectedLanguage_, lastFinishProcessedChunks_};
}

std::string StreamingNemotronMultilingualAsrManager::getPartialTranscript() {
    std::lock_guard guard(lock_);
    if (!models_.tokenizer) return "";
    NemotronMultilingualDecoded decoded = models_.tokenizer->decode(stream_.tokenIds);
    if (!stream_.firstDetectedLanguage) stream_.firstDetectedLanguage = decoded.detectedLanguage;
    return std::move(decoded.text);
}

std::vector<TokenTiming> StreamingNemotronMultilingualAsrManager::getTokenTimings() const {
    std::lock_guard guard(lock_);
    return stream_.tokenTimings;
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
    stream_.carried = initialCarried();
    stream_.rescue = {};
}

void StreamingNemotronMultilingualAsrManager::applyForcedPrefixIfNeeded() {
    Carried& carried = stream_.carried;
    if (!useForcedPrefix_ || !currentLanguageCode_ || !models_.tokenizer || !models_.decoder || !carried.hState ||
        !carried.cState)
        return;
    const auto tagId = models_.tokenizer->langTagTokenId(*currentLanguageCode_);
    if (!tagId) {
        logger_.info("Forced prefix: no lang-tag token for " + *currentLanguageCode_ + "; skipping seed");
        return;
    }
    platform::ml::DictionaryFeatureProvider input;
    input.set("token", int32Array({1, 1}, static_cast<std::int32_t>(*tagId)));
    input.set("token_length", int32Array({1}, 1));
    input.set("h_in", *carried.hState);
    input.set("c_in", *carried.cState);
    const auto output = platform::ml::finitePrediction(*models_.decoder, input);
    const auto h = output->featureValue("h_out");
    const auto c = output->featureValue("c_out");
    if (!h || !h->multiArrayValue() || !c || !c->multiArrayValue()) {
        logger_.warning("Forced prefix: decoder did not return h_out/c_out; skipping");
        return;
    }
    carried.hState = *h->multiArrayValue();
    carried.cState = *c->multiArrayValue();
    carried.lastToken = static_cast<std::int32_t>(*tagId);
    if (!stream_.firstDetectedLanguage) stream_.firstDetectedLanguage = currentLanguageCode_;
    logger_.info("Forced prefix: seeded decoder with lang-tag token id " + std::to_string(*tagId) + " for " +
                 *currentLanguageCode_);
}

void StreamingNemotronMultilingualAsrManager::reset() {
    std::lock_guard guard(lock_);
    stream_ = {};
    resetVocabularyMatch();
    try {
        stream_.carried = initialCarried();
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
    models_ = {};
    stream_.carried = {};
    logger_.info("StreamingNemotronMultilingualAsrManager resources cleaned up");
}

}  // namespace kestrune::asr
