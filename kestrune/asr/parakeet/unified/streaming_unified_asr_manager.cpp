#include "kestrune/asr/parakeet/unified/streaming_unified_asr_manager.hpp"

#include <algorithm>

#include "kestrune/asr/parakeet/unified/unified_model_loading.hpp"
#include "kestrune/asr/shared/transducer_mel_front_end.hpp"
#include "kestrune/asr/shared/token_text.hpp"
#include "kestrune/shared/asr_error.hpp"
#include "kestrune/shared/download/model_hub.hpp"
#include "kestrune/shared/model_names.hpp"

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
      windower_(config),
      mlConfiguration_(configuration ? *configuration : unifiedDefaultConfiguration()) {}

std::string StreamingUnifiedAsrManager::displayName() const {
    return "Parakeet Unified 0.6B (" + std::to_string(config_.latencyMs()) + "ms)";
}

platform::ml::ModelConfiguration StreamingUnifiedAsrManager::mlConfiguration() {
    const Lock lock(lock_);
    return mlConfiguration_;
}

void StreamingUnifiedAsrManager::setMlConfiguration(const platform::ml::ModelConfiguration& configuration) {
    const Lock lock(lock_);
    mlConfiguration_ = configuration;
}

void StreamingUnifiedAsrManager::loadModels(const std::optional<fs::path>& to,
                                            const std::optional<platform::ml::ModelConfiguration>& configuration,
                                            const DownloadProgressHandler& progressHandler) {
    const Lock lock(lock_);
    if (configuration) mlConfiguration_ = *configuration;
    const auto root = unifiedModelsRoot(to);
    const auto folder = unifiedModelFolder(to);
    const auto encoderFile =
        ModelNames::ParakeetUnified::streamingEncoderFile(encoderPrecision_, config_.contextSuffix());
    const ModelNames::NameSet required = ModelNames::names(
        {encoderFile, ModelNames::ParakeetUnified::decoderFile, ModelNames::ParakeetUnified::jointDecisionFile,
         ModelNames::ParakeetUnified::vocab});
    const std::optional<std::string> variant =
        encoderPrecision_ == UnifiedEncoderPrecision::fp16 ? std::optional<std::string>("fp16") : std::nullopt;
    ModelHub::loadWithRecovery(Repo::parakeetUnified, root, required, variant, DownloadConfig::defaultConfig(),
                               progressHandler, [&] { loadModelsFrom(folder); });
}

void StreamingUnifiedAsrManager::loadModelsFrom(const fs::path& folder) {
    const Lock lock(lock_);
    logger_.info("Loading Parakeet Unified CoreML models from " + folder.string() + "...");
    auto set = loadUnifiedModelSet(
        folder, ModelNames::ParakeetUnified::streamingEncoderFile(encoderPrecision_, config_.contextSuffix()),
        encoderPrecision_, mlConfiguration_, logger_);
    encoder_ = set.encoder;
    decoder_ = set.decoder;
    jointDecision_ = set.jointDecision;
    tokenizer_ = set.tokenizer;
    tokenizer_->noteCoverage(config_.blankIdx);
    rnntDecoder_ = std::make_unique<UnifiedRnntDecoder>(decoder_, jointDecision_, config_);
    melExtractor_.emplace(makeTransducerMelFrontEnd(config_.melFeatures), config_.windowSamples());
    logger_.info("Parakeet Unified models loaded (latency " + std::to_string(config_.latencyMs()) + "ms).");
}

void StreamingUnifiedAsrManager::configureVocabularyBoosting(const CustomVocabularyContext& vocabulary,
                                                             const CtcModels& ctcModels,
                                                             const std::optional<VocabularyRescorer::Config>& config) {
    const Lock lock(lock_);
    auto session = std::make_shared<VocabularyBoostingSession>(
        vocabulary, ctcModels, config ? config : VocabularyBoostingSession::itnDefaultConfig());
    vocabularyBoosting_ = std::move(session);
    vocabAudio_.clear();
    vocabAudioGlobalStart_ = samplesGlobalStart_ + std::int64_t(samples_.size());
    rescoredTranscript_ += transcriptCache_;
    transcriptCache_.clear();
    logger_.info("Vocabulary boosting configured with " + std::to_string(vocabulary.terms.size()) + " terms");
}

void StreamingUnifiedAsrManager::appendAudio(const platform::audio::PcmBuffer& buffer) {
    appendSamples(audioConverter_.resampleBuffer(buffer));
}

void StreamingUnifiedAsrManager::appendSamples(const std::vector<float>& samples) {
    const Lock lock(lock_);
    samples_.insert(samples_.end(), samples.begin(), samples.end());
    if (vocabularyBoosting_) vocabAudio_.insert(vocabAudio_.end(), samples.begin(), samples.end());
}

void StreamingUnifiedAsrManager::processBufferedAudio() {
    const Lock lock(lock_);
    if (!melExtractor_ || !encoder_ || !decoder_ || !jointDecision_) throw ASRError::notInitialized();
    process(false);
}

std::string StreamingUnifiedAsrManager::finish() {
    const Lock lock(lock_);
    if (!melExtractor_ || !encoder_ || !decoder_ || !jointDecision_ || !tokenizer_) throw ASRError::notInitialized();
    process(true);
    return currentTranscript();
}

void StreamingUnifiedAsrManager::process(bool isFinal) {
    while (const auto plan = windower_.nextWindow(samplesGlobalStart_ + std::int64_t(samples_.size()), isFinal)) {
        processWindow(*plan);
        trimSamples();
    }
    commitBoostingSegment(isFinal);
}

void StreamingUnifiedAsrManager::processWindow(const UnifiedStreamingWindower::Plan& plan) {
    if (!melExtractor_ || !encoder_) throw ASRError::notInitialized();
    const std::int64_t localStart = plan.startSample - samplesGlobalStart_;
    const std::int64_t localEnd = plan.endSample - samplesGlobalStart_;
    if (localStart < 0 || std::int64_t(samples_.size()) < localEnd)
        throw ASRError::processingFailed("Streaming window out of range (trimmed too aggressively)");
    // The encoder always takes a full window; a short one is zero-padded at its end.
    std::vector<float> window(size_t(config_.windowSamples()), 0.0f);
    std::copy(samples_.begin() + localStart, samples_.begin() + localEnd, window.begin());
    const auto [encoded, encoderLength] = encodeUnifiedWindow(*encoder_, *melExtractor_, window, localEnd - localStart);
    const std::int64_t first = windower_.decodedFrames - plan.startFrame;
    const std::int64_t end = std::min(encoded.shape()[2], encoderLength) - plan.rightContextFrames;
    if (first < 0 || end <= first || !rnntDecoder_) return;
    // Counted before decoding, so a decoder failure does not decode these frames again.
    windower_.decodedFrames += end - first;
    const auto emissions = rnntDecoder_->decode(encoded, first, end, plan.startFrame);
    if (emissions.empty()) return;
    if (tokenizer_) {
        const double frameSeconds = double(config_.frameSamples) / double(config_.sampleRate);
        for (const auto& emission : emissions) {
            const auto piece = tokenizer_->piece(emission.token);
            if (!piece) continue;
            const double start = double(emission.frame) * frameSeconds;
            TokenTiming timing{pieceWithSpaces(*piece), emission.token, start, start + frameSeconds, emission.prob};
            appendClippedTiming(pendingTokenTimings_, timing);
            if (vocabularyBoosting_)
                appendClippedTiming(vocabTimings_, timing);
            else
                transcriptCache_ += timing.token;
        }
    }
    if (partialCallback_) partialCallback_(currentTranscript());
}

void StreamingUnifiedAsrManager::trimSamples() {
    // Keep one window before the consumed end: the next window's left context.
    const std::int64_t keepFrom = windower_.consumedSamples - config_.windowSamples();
    if (samplesGlobalStart_ < keepFrom && std::int64_t(samples_.size()) >= keepFrom - samplesGlobalStart_) {
        samples_.erase(samples_.begin(), samples_.begin() + (keepFrom - samplesGlobalStart_));
        samplesGlobalStart_ = keepFrom;
    }
}

void StreamingUnifiedAsrManager::commitBoostingSegment(bool force) {
    if (!vocabularyBoosting_) return;
    const double rate = double(config_.sampleRate);
    const auto dropAudio = [&](std::int64_t count) {
        count = std::min<std::int64_t>(count, std::int64_t(vocabAudio_.size()));
        vocabAudio_.erase(vocabAudio_.begin(), vocabAudio_.begin() + count);
        vocabAudioGlobalStart_ += count;
    };
    if (vocabTimings_.empty()) {
        if (std::int64_t(vocabAudio_.size()) > config_.windowSamples())
            dropAudio(std::int64_t(vocabAudio_.size()) - config_.windowSamples());
        return;
    }
    if (!force && double(vocabAudio_.size()) < rate * vocabSegmentSeconds_) return;
    size_t cut = vocabTimings_.size();
    if (!force) {
        // Keep the last word pending: it may not be finished.
        size_t lastWordStart = 0;
        bool found = false;
        for (size_t i = vocabTimings_.size(); i-- > 0;) {
            if (!vocabTimings_[i].token.empty() && vocabTimings_[i].token[0] == ' ') {
                lastWordStart = i;
                found = true;
                break;
            }
        }
        if (!found || lastWordStart == 0) return;
        cut = lastWordStart;
    }
    const std::vector<TokenTiming> segment(vocabTimings_.begin(), vocabTimings_.begin() + std::ptrdiff_t(cut));
    std::string segmentText;
    for (const auto& timing : segment) segmentText += timing.token;
    const double segmentStart = double(vocabAudioGlobalStart_) / rate;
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
        if (const auto output = vocabularyBoosting_->rescore(segmentText, local, vocabAudio_)) {
            newText = output->text;
            // Rebuilt words lose the space before the segment; text handed back as it came keeps it.
            if (segmentText.starts_with(' ') && !newText.starts_with(' ')) newText = " " + newText;
        }
    }
    rescoredTranscript_ += newText;
    vocabTimings_.erase(vocabTimings_.begin(), vocabTimings_.begin() + std::ptrdiff_t(cut));
    if (!vocabTimings_.empty()) {
        const auto keepFrom = std::int64_t((vocabTimings_.front().startTime - vocabPreRollSeconds_) * rate);
        if (vocabAudioGlobalStart_ < keepFrom) dropAudio(keepFrom - vocabAudioGlobalStart_);
    } else {
        dropAudio(std::int64_t(vocabAudio_.size()));
    }
    if (newText != segmentText && partialCallback_) partialCallback_(currentTranscript());
}

std::string StreamingUnifiedAsrManager::currentTranscript() const {
    if (!vocabularyBoosting_) return textFromJoinedPieces(transcriptCache_);
    std::string text = rescoredTranscript_;
    for (const auto& timing : vocabTimings_) text += timing.token;
    return textFromJoinedPieces(text);
}

std::string StreamingUnifiedAsrManager::getPartialTranscript() {
    const Lock lock(lock_);
    return currentTranscript();
}

void StreamingUnifiedAsrManager::setPartialTranscriptCallback(PartialTranscriptCallback callback) {
    const Lock lock(lock_);
    partialCallback_ = std::move(callback);
}

std::vector<TokenTiming> StreamingUnifiedAsrManager::consumeTokenTimings() {
    const Lock lock(lock_);
    return std::exchange(pendingTokenTimings_, {});
}

std::vector<WordTiming> StreamingUnifiedAsrManager::consumeWordTimings() {
    return buildWordTimings(consumeTokenTimings());
}

void StreamingUnifiedAsrManager::reset() {
    const Lock lock(lock_);
    resetLocked();
}

void StreamingUnifiedAsrManager::resetLocked() {
    samples_.clear();
    samplesGlobalStart_ = 0;
    windower_ = UnifiedStreamingWindower(config_);
    transcriptCache_.clear();
    pendingTokenTimings_.clear();
    rescoredTranscript_.clear();
    vocabTimings_.clear();
    vocabAudio_.clear();
    vocabAudioGlobalStart_ = 0;
    if (rnntDecoder_) rnntDecoder_->reset();
}

void StreamingUnifiedAsrManager::cleanup() {
    const Lock lock(lock_);
    try {
        resetLocked();
    } catch (...) {
    }
    encoder_.reset();
    decoder_.reset();
    jointDecision_.reset();
    rnntDecoder_.reset();
    tokenizer_.reset();
    melExtractor_.reset();
    logger_.info("StreamingUnifiedAsrManager resources cleaned up");
}

}  // namespace kestrune::asr
