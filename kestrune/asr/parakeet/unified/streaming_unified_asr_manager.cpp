#include "kestrune/asr/parakeet/unified/streaming_unified_asr_manager.hpp"

#include <algorithm>

#include "kestrune/asr/parakeet/unified/unified_model_loading.hpp"
#include "kestrune/asr/shared/token_text.hpp"
#include "kestrune/shared/asr_error.hpp"
#include "kestrune/shared/model_names.hpp"
#include "platform/base/locked_field.hpp"

namespace kestrune::asr {

namespace fs = std::filesystem;
using platform::ml::MultiArray;
using Lock = std::lock_guard<std::recursive_mutex>;

void appendClippedTiming(std::vector<TokenTiming>& timings, TokenTiming timing) {
    if (!timings.empty() && timings.back().endTime > timing.startTime)
        timings.back().endTime = std::max(timings.back().startTime, timing.startTime);
    timings.push_back(std::move(timing));
}

StreamingUnifiedAsrManager::StreamingUnifiedAsrManager(std::optional<platform::ml::ModelConfiguration> configuration,
                                                       UnifiedConfig config, UnifiedEncoderPrecision encoderPrecision)
    : config_(config),
      encoderPrecision_(encoderPrecision),
      stream_(config),
      mlConfiguration_(configuration ? *configuration : unifiedDefaultConfiguration()) {}

std::string StreamingUnifiedAsrManager::displayName() const {
    return "Parakeet Unified 0.6B (" + std::to_string(config_.latencyMs()) + "ms)";
}

platform::ml::ModelConfiguration StreamingUnifiedAsrManager::mlConfiguration() {
    return platform::lockedCopy(lock_, mlConfiguration_);
}

void StreamingUnifiedAsrManager::setMlConfiguration(const platform::ml::ModelConfiguration& configuration) {
    platform::lockedStore(lock_, mlConfiguration_, configuration);
}

void StreamingUnifiedAsrManager::loadModels(const std::optional<fs::path>& to,
                                            const std::optional<platform::ml::ModelConfiguration>& configuration,
                                            const DownloadProgressHandler& progressHandler) {
    const Lock lock(lock_);
    if (configuration) mlConfiguration_ = *configuration;
    const std::optional<std::string> variant =
        encoderPrecision_ == UnifiedEncoderPrecision::fp16 ? std::optional<std::string>("fp16") : std::nullopt;
    loadUnifiedModelsWithRecovery(
        to, ModelNames::ParakeetUnified::streamingEncoderFile(encoderPrecision_, config_.contextSuffix()), variant,
        progressHandler, [this](const fs::path& folder) { loadModelsFrom(folder); });
}

void StreamingUnifiedAsrManager::loadModelsFrom(const fs::path& folder) {
    const Lock lock(lock_);
    logger_.info("Loading Parakeet Unified CoreML models from " + folder.string() + "...");
    models_ = loadUnifiedModels(
        folder, ModelNames::ParakeetUnified::streamingEncoderFile(encoderPrecision_, config_.contextSuffix()),
        encoderPrecision_, mlConfiguration_, config_, config_.windowSamples(), logger_);
    logger_.info("Parakeet Unified models loaded (latency " + std::to_string(config_.latencyMs()) + "ms).");
}

void StreamingUnifiedAsrManager::configureVocabularyBoosting(const CustomVocabularyContext& vocabulary,
                                                             const CtcModels& ctcModels,
                                                             const std::optional<VocabularyRescorer::Config>& config) {
    const Lock lock(lock_);
    auto session = std::make_shared<VocabularyBoostingSession>(
        vocabulary, ctcModels, config ? config : VocabularyBoostingSession::itnDefaultConfig());
    vocabularyBoosting_ = std::move(session);
    stream_.vocabAudio.clear();
    stream_.vocabAudioGlobalStart = stream_.samplesGlobalStart + std::int64_t(stream_.samples.size());
    stream_.rescoredTranscript += stream_.transcriptCache;
    stream_.transcriptCache.clear();
    logger_.info("Vocabulary boosting configured with " + std::to_string(vocabulary.terms.size()) + " terms");
}

void StreamingUnifiedAsrManager::appendAudio(const platform::audio::PcmBuffer& buffer) {
    appendSamples(audioConverter_.resampleBuffer(buffer));
}

void StreamingUnifiedAsrManager::appendSamples(const std::vector<float>& samples) {
    const Lock lock(lock_);
    stream_.samples.insert(stream_.samples.end(), samples.begin(), samples.end());
    if (vocabularyBoosting_) stream_.vocabAudio.insert(stream_.vocabAudio.end(), samples.begin(), samples.end());
}

void StreamingUnifiedAsrManager::processBufferedAudio() {
    const Lock lock(lock_);
    if (!models_) throw ASRError::notInitialized();
    process(false);
}

std::string StreamingUnifiedAsrManager::finish() {
    const Lock lock(lock_);
    if (!models_) throw ASRError::notInitialized();
    process(true);
    return currentTranscript();
}

void StreamingUnifiedAsrManager::process(bool isFinal) {
    const auto received = [&] { return stream_.samplesGlobalStart + std::int64_t(stream_.samples.size()); };
    while (const auto plan = stream_.windower.nextWindow(received(), isFinal)) {
        processWindow(*plan);
        trimSamples();
    }
    commitBoostingSegment(isFinal);
}

void StreamingUnifiedAsrManager::processWindow(const UnifiedStreamingWindower::Plan& plan) {
    if (!models_) throw ASRError::notInitialized();
    const std::int64_t localStart = plan.startSample - stream_.samplesGlobalStart;
    const std::int64_t localEnd = plan.endSample - stream_.samplesGlobalStart;
    if (localStart < 0 || std::int64_t(stream_.samples.size()) < localEnd)
        throw ASRError::processingFailed("Streaming window out of range (trimmed too aggressively)");
    // The encoder always takes a full window; a short one is zero-padded at its end.
    std::vector<float> window(size_t(config_.windowSamples()), 0.0f);
    std::copy(stream_.samples.begin() + localStart, stream_.samples.begin() + localEnd, window.begin());
    const auto [encoded, encoderLength] =
        encodeUnifiedWindow(*models_->encoder, models_->melExtractor, window, localEnd - localStart);
    const std::int64_t first = stream_.windower.decodedFrames - plan.startFrame;
    const std::int64_t end = std::min(encoded.shape()[2], encoderLength) - plan.rightContextFrames;
    if (first < 0 || end <= first) return;
    // Counted before decoding, so a decoder failure does not decode these frames again.
    stream_.windower.decodedFrames += end - first;
    const auto emissions = models_->rnntDecoder->decode(encoded, first, end, plan.startFrame);
    if (emissions.empty()) return;
    const double frameSeconds = double(config_.frameSamples) / double(config_.sampleRate);
    for (const auto& emission : emissions) {
        const auto piece = models_->tokenizer->piece(emission.token);
        if (!piece) continue;
        const double start = double(emission.frame) * frameSeconds;
        TokenTiming timing{pieceWithSpaces(*piece), emission.token, start, start + frameSeconds, emission.prob};
        appendClippedTiming(stream_.pendingTokenTimings, timing);
        if (vocabularyBoosting_)
            appendClippedTiming(stream_.vocabTimings, timing);
        else
            stream_.transcriptCache += timing.token;
    }
    if (partialCallback_) partialCallback_(currentTranscript());
}

void StreamingUnifiedAsrManager::trimSamples() {
    // Keep one window before the consumed end: the next window's left context.
    const std::int64_t keepFrom = stream_.windower.consumedSamples - config_.windowSamples();
    auto& samples = stream_.samples;
    auto& start = stream_.samplesGlobalStart;
    if (start < keepFrom && std::int64_t(samples.size()) >= keepFrom - start) {
        samples.erase(samples.begin(), samples.begin() + (keepFrom - start));
        start = keepFrom;
    }
}

void StreamingUnifiedAsrManager::commitBoostingSegment(bool force) {
    if (!vocabularyBoosting_) return;
    auto& timings = stream_.vocabTimings;
    auto& audio = stream_.vocabAudio;
    auto& audioStart = stream_.vocabAudioGlobalStart;
    const double rate = double(config_.sampleRate);
    const auto dropAudio = [&](std::int64_t count) {
        count = std::min<std::int64_t>(count, std::int64_t(audio.size()));
        audio.erase(audio.begin(), audio.begin() + count);
        audioStart += count;
    };
    if (timings.empty()) {
        if (std::int64_t(audio.size()) > config_.windowSamples())
            dropAudio(std::int64_t(audio.size()) - config_.windowSamples());
        return;
    }
    if (!force && double(audio.size()) < rate * vocabSegmentSeconds_) return;
    size_t cut = timings.size();
    if (!force) {
        // Keep the last word pending: it may not be finished.
        size_t lastWordStart = 0;
        bool found = false;
        for (size_t i = timings.size(); i-- > 0;) {
            if (!timings[i].token.empty() && timings[i].token[0] == ' ') {
                lastWordStart = i;
                found = true;
                break;
            }
        }
        if (!found || lastWordStart == 0) return;
        cut = lastWordStart;
    }
    const std::vector<TokenTiming> segment(timings.begin(), timings.begin() + std::ptrdiff_t(cut));
    std::string segmentText;
    for (const auto& timing : segment) segmentText += timing.token;
    const double segmentStart = double(audioStart) / rate;
    std::vector<TokenTiming> local;
    for (auto timing : segment) {
        if (timing.startTime < segmentStart) continue;
        timing.startTime -= segmentStart;
        timing.endTime = std::max(0.0, timing.endTime - segmentStart);
        local.push_back(std::move(timing));
    }
    std::string newText = segmentText;
    // Audio before the segment's first token is gone: such a segment goes in unrescored.
    if (local.size() == segment.size()) {
        if (const auto output = vocabularyBoosting_->rescore(segmentText, local, audio)) {
            newText = output->text;
            // Rebuilt words lose the space before the segment; text handed back as it came keeps it.
            if (segmentText.starts_with(' ') && !newText.starts_with(' ')) newText = " " + newText;
        }
    }
    stream_.rescoredTranscript += newText;
    timings.erase(timings.begin(), timings.begin() + std::ptrdiff_t(cut));
    if (!timings.empty()) {
        const auto keepFrom = std::int64_t((timings.front().startTime - vocabPreRollSeconds_) * rate);
        if (audioStart < keepFrom) dropAudio(keepFrom - audioStart);
    } else {
        dropAudio(std::int64_t(audio.size()));
    }
    if (newText != segmentText && partialCallback_) partialCallback_(currentTranscript());
}

std::string StreamingUnifiedAsrManager::currentTranscript() const {
    if (!vocabularyBoosting_) return textFromJoinedPieces(stream_.transcriptCache);
    std::string text = stream_.rescoredTranscript;
    for (const auto& timing : stream_.vocabTimings) text += timing.token;
    return textFromJoinedPieces(text);
}

std::string StreamingUnifiedAsrManager::getPartialTranscript() {
    const Lock lock(lock_);
    return currentTranscript();
}

void StreamingUnifiedAsrManager::setPartialTranscriptCallback(PartialTranscriptCallback callback) {
    platform::lockedStore(lock_, partialCallback_, std::move(callback));
}

std::vector<TokenTiming> StreamingUnifiedAsrManager::consumeTokenTimings() {
    const Lock lock(lock_);
    return std::exchange(stream_.pendingTokenTimings, {});
}

std::vector<WordTiming> StreamingUnifiedAsrManager::consumeWordTimings() {
    return buildWordTimings(consumeTokenTimings());
}

void StreamingUnifiedAsrManager::reset() {
    const Lock lock(lock_);
    resetLocked();
}

void StreamingUnifiedAsrManager::resetLocked() {
    stream_ = Stream(config_);
    if (models_) models_->rnntDecoder->reset();
}

void StreamingUnifiedAsrManager::cleanup() {
    const Lock lock(lock_);
    try {
        resetLocked();
    } catch (...) {
    }
    models_.reset();
    logger_.info("StreamingUnifiedAsrManager resources cleaned up");
}

}  // namespace kestrune::asr
