#include "kestrune/asr/parakeet/unified/unified_asr_manager.hpp"

#include <algorithm>

#include "kestrune/asr/parakeet/unified/unified_model_loading.hpp"
#include "kestrune/asr/shared/token_text.hpp"
#include "kestrune/shared/asr_constants.hpp"
#include "kestrune/shared/asr_error.hpp"
#include "kestrune/shared/audio_sample_source.hpp"
#include "kestrune/shared/model_names.hpp"
#include "platform/base/locked_field.hpp"

namespace kestrune::asr {

namespace fs = std::filesystem;
using platform::ml::MultiArray;
using Lock = std::lock_guard<std::recursive_mutex>;

namespace {


Vocabulary orderedVocabulary(const Tokenizer& tokenizer) {
    const auto& map = tokenizer.idToToken();
    return Vocabulary(map.begin(), map.end());
}

}  // namespace

std::vector<std::int64_t> UnifiedBatchLayout::chunkStarts(std::int64_t totalSamples) const {
    if (totalSamples < 1) return {};
    std::vector<std::int64_t> starts = {0};
    const std::int64_t stride = strideSamples();
    for (std::int64_t start = stride; start < totalSamples; start += stride)
        if (start + overlapSamples() < totalSamples) starts.push_back(start);
    return starts;
}

UnifiedAsrManager::UnifiedAsrManager(std::optional<platform::ml::ModelConfiguration> configuration,
                                     UnifiedConfig config, UnifiedEncoderPrecision encoderPrecision)
    : config_(config),
      encoderPrecision_(encoderPrecision),
      layout_{config},
      mlConfiguration_(configuration ? *configuration : unifiedDefaultConfiguration()) {}

platform::ml::ModelConfiguration UnifiedAsrManager::mlConfiguration() {
    return platform::lockedCopy(lock_, mlConfiguration_);
}

void UnifiedAsrManager::setMlConfiguration(const platform::ml::ModelConfiguration& configuration) {
    platform::lockedStore(lock_, mlConfiguration_, configuration);
}

void UnifiedAsrManager::loadModels(const std::optional<fs::path>& to,
                                   const std::optional<platform::ml::ModelConfiguration>& configuration,
                                   const DownloadProgressHandler& progressHandler) {
    const Lock lock(lock_);
    if (configuration) mlConfiguration_ = *configuration;
    const std::string variant = encoderPrecision_ == UnifiedEncoderPrecision::int8 ? "offline" : "offline-fp16";
    loadUnifiedModelsWithRecovery(to, ModelNames::ParakeetUnified::offlineEncoderFile(encoderPrecision_), variant,
                                  progressHandler, [this](const fs::path& folder) { loadModelsFrom(folder); });
}

void UnifiedAsrManager::loadModelsFrom(const fs::path& folder) {
    const Lock lock(lock_);
    logger_.info("Loading Parakeet Unified offline CoreML models from " + folder.string() + "...");
    models_ = loadUnifiedModels(folder, ModelNames::ParakeetUnified::offlineEncoderFile(encoderPrecision_),
                                encoderPrecision_, mlConfiguration_, config_, 15 * config_.sampleRate, logger_);
    logger_.info("Parakeet Unified offline models loaded (15 s window, 2 s overlap).");
}

void UnifiedAsrManager::configureVocabularyBoosting(const CustomVocabularyContext& vocabulary,
                                                    const CtcModels& ctcModels,
                                                    const std::optional<VocabularyRescorer::Config>& config) {
    const Lock lock(lock_);
    vocabularyBoosting_ = std::make_shared<VocabularyBoostingSession>(
        vocabulary, ctcModels, config ? config : VocabularyBoostingSession::itnDefaultConfig());
    logger_.info("Vocabulary boosting configured with " + std::to_string(vocabulary.terms.size()) + " terms");
}

TokenTuples UnifiedAsrManager::transcribeWindow(const std::vector<float>& samples, std::int64_t chunkStart,
                                                std::int64_t chunkEnd) {
    if (!models_) throw ASRError::notInitialized();
    std::vector<float> window(size_t(15 * config_.sampleRate), 0.0f);
    std::copy(samples.begin() + chunkStart, samples.begin() + chunkEnd, window.begin());
    const auto [encoded, encoderLength] =
        encodeUnifiedWindow(*models_->encoder, models_->melExtractor, window, chunkEnd - chunkStart);
    // Every window starts from blank and a zero state.
    models_->rnntDecoder->reset();
    const auto emissions = models_->rnntDecoder->decode(encoded, 0, std::min(encoded.shape()[2], encoderLength),
                                                chunkStart / config_.frameSamples);
    TokenTuples tokens;
    tokens.reserve(emissions.size());
    for (const auto& emission : emissions) tokens.push_back({emission.token, emission.frame, emission.prob, 0});
    return tokens;
}

TokenTuples UnifiedAsrManager::decodedTokens(const std::vector<float>& samples) {
    const auto total = std::int64_t(samples.size());
    const ChunkProcessor merger(std::make_shared<ArrayAudioSampleSource>(samples), 2.0, 1280, 0,
                                AppLogger("ChunkProcessor"));
    const Vocabulary vocabulary = orderedVocabulary(*models_->tokenizer);
    const auto spliceSafe = ChunkProcessor::spliceSafeTokenIds(vocabulary);
    const auto caseVariants = ChunkProcessor::caseVariantCanonicalIds(vocabulary);
    TokenTuples gathered;
    for (const std::int64_t start : layout_.chunkStarts(total)) {
        auto window = transcribeWindow(samples, start, std::min(total, start + layout_.windowSamples()));
        gathered = gathered.empty() ? std::move(window) : merger.mergeChunks(gathered, window, spliceSafe, caseVariants);
    }
    std::stable_sort(gathered.begin(), gathered.end(),
                     [](const TokenTuple& a, const TokenTuple& b) { return a.timestamp < b.timestamp; });
    return merger.collapseSeamWordDuplicates(gathered, vocabulary);
}

std::vector<TokenTiming> UnifiedAsrManager::tokenTimings(const TokenTuples& tokens, double secondsPerFrame,
                                                         const Vocabulary& vocabulary,
                                                         std::optional<double> clipDuration) {
    std::vector<TokenTiming> timings;
    for (const auto& token : tokens) {
        const auto piece = vocabulary.find(token.token);
        if (piece == vocabulary.end()) continue;
        const double start = double(token.timestamp) * secondsPerFrame;
        if (!timings.empty() && timings.back().endTime > start)
            timings.back().endTime = std::max(timings.back().startTime, start);
        timings.push_back({pieceWithSpaces(piece->second), token.token, start, start + secondsPerFrame, token.confidence});
    }
    if (clipDuration && !timings.empty() && timings.back().endTime > *clipDuration)
        timings.back().endTime = std::max(timings.back().startTime, *clipDuration);
    return timings;
}

std::string UnifiedAsrManager::transcribe(const std::vector<float>& samples) {
    const Lock lock(lock_);
    return transcribeLocked(samples);
}

std::string UnifiedAsrManager::transcribeLocked(const std::vector<float>& samples) {
    if (!models_) throw ASRError::notInitialized();
    const auto tokens = decodedTokens(samples);
    std::vector<std::int64_t> ids;
    for (const auto& token : tokens) ids.push_back(token.token);
    const Tokenizer& tokenizer = *models_->tokenizer;
    std::string text = tokenizer.decode(ids);
    if (vocabularyBoosting_) {
        const double rate = double(config_.sampleRate);
        const auto timings = tokenTimings(tokens, double(config_.frameSamples) / rate, orderedVocabulary(tokenizer),
                                          double(samples.size()) / rate);
        if (const auto output = vocabularyBoosting_->rescore(text, timings, samples)) text = output->text;
    }
    return text;
}

std::string UnifiedAsrManager::transcribe(const platform::audio::PcmBuffer& buffer) {
    return transcribe(audioConverter_.resampleBuffer(buffer));
}

UnifiedAsrManager::TranscriptionWithTimings UnifiedAsrManager::transcribeWithTimings(const std::vector<float>& samples) {
    const Lock lock(lock_);
    if (!models_) throw ASRError::notInitialized();
    const auto tokens = decodedTokens(samples);
    std::vector<std::int64_t> ids;
    for (const auto& token : tokens) ids.push_back(token.token);
    const Tokenizer& tokenizer = *models_->tokenizer;
    TranscriptionWithTimings result;
    result.text = tokenizer.decode(ids);
    const double rate = double(config_.sampleRate);
    result.tokenTimings = tokenTimings(tokens, double(config_.frameSamples) / rate, orderedVocabulary(tokenizer),
                                       double(samples.size()) / rate);
    if (vocabularyBoosting_)
        if (const auto output = vocabularyBoosting_->rescore(result.text, result.tokenTimings, samples))
            result.text = output->text;
    return result;
}

void UnifiedAsrManager::appendAudio(const platform::audio::PcmBuffer& buffer) {
    const auto samples = audioConverter_.resampleBuffer(buffer);
    const Lock lock(lock_);
    bufferedSamples_.insert(bufferedSamples_.end(), samples.begin(), samples.end());
}

std::string UnifiedAsrManager::finish() {
    const Lock lock(lock_);
    std::string text = transcribeLocked(bufferedSamples_);
    bufferedSamples_.clear();
    lastTranscript_ = text;
    if (partialCallback_) partialCallback_(text);
    return text;
}

void UnifiedAsrManager::reset() {
    const Lock lock(lock_);
    resetLocked();
}

void UnifiedAsrManager::resetLocked() {
    bufferedSamples_.clear();
    lastTranscript_.clear();
    if (models_) models_->rnntDecoder->reset();
}

void UnifiedAsrManager::cleanup() {
    const Lock lock(lock_);
    try {
        resetLocked();
    } catch (...) {
    }
    models_.reset();
    logger_.info("UnifiedAsrManager resources cleaned up");
}

std::string UnifiedAsrManager::getPartialTranscript() { return platform::lockedCopy(lock_, lastTranscript_); }

void UnifiedAsrManager::setPartialTranscriptCallback(PartialTranscriptCallback callback) {
    platform::lockedStore(lock_, partialCallback_, std::move(callback));
}

}  // namespace kestrune::asr
