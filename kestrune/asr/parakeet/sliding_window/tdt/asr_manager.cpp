#include "kestrune/asr/parakeet/sliding_window/tdt/asr_manager.hpp"

#include <algorithm>
#include <span>

#include "kestrune/asr/parakeet/sliding_window/tdt/decoder/tdt_decoder_state.hpp"
#include "kestrune/asr/shared/token_text.hpp"
#include "kestrune/shared/asr_constants.hpp"
#include "kestrune/shared/ml_array_cache.hpp"
#include "platform/base/locked_field.hpp"

namespace kestrune::asr {
namespace {

using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;

std::set<int> defaultPunctuationTokenIds() {
    return {ASRConstants::punctuationTokens.begin(), ASRConstants::punctuationTokens.end()};
}

}  // namespace

AsrManager::AsrManager(ASRConfig config) : config_(std::move(config)), punctuationTokenIds_(defaultPunctuationTokenIds()) {}

std::shared_ptr<AsrManager> AsrManager::make(ASRConfig config, std::optional<AsrModels> models) {
    std::shared_ptr<AsrManager> manager(new AsrManager(std::move(config)));
    if (models) manager->install(*models);
    // Done here rather than in the background: both are quick and leave nothing to wait for.
    using Shape = std::vector<std::int64_t>;
    sharedMLArrayCache().prewarm({{Shape{1, ASRConstants::maxModelSamples}, MultiArrayDataType::Float32},
                                  {Shape{1}, MultiArrayDataType::Int32},
                                  {Shape{2, 1, TdtDecoderState::predictionWidth}, MultiArrayDataType::Float32}});
    manager->progressEmitter_.ensureSession();
    return manager;
}

void AsrManager::install(const AsrModels& models) {
    std::map<int, std::string> pieces;
    for (const auto& [id, piece] : models.vocabulary) pieces.emplace(static_cast<int>(id), piece);
    std::lock_guard guard(lock_);
    asrModels_ = models;
    preprocessorModel_ = models.preprocessor;
    encoderModel_ = models.encoder;
    decoderModel_ = models.decoder;
    jointModel_ = models.joint;
    vocabulary_ = models.vocabulary;
    vocabularyGaps_ = models.vocabularyGaps ? models.vocabularyGaps : AsrModels::vocabularyGapsFor(models.version);
    punctuationTokenIds_ = ASRConstants::punctuationTokenIds(pieces);
}

std::shared_ptr<AsrManager> AsrManager::makeWorkerClone() {
    std::optional<AsrModels> models;
    {
        std::lock_guard guard(lock_);
        models = asrModels_;
    }
    if (!models) return nullptr;
    return make(config_, models);
}

ProgressEmitter::Stream AsrManager::transcriptionProgressStream() { return progressEmitter_.ensureSession(); }

bool AsrManager::isAvailable() {
    std::lock_guard guard(lock_);
    if (!decoderModel_ || !jointModel_) return false;
    if (asrModels_ && asrModels_->version == AsrModelVersion::tdtCtc110m) return preprocessorModel_ != nullptr;
    if (asrModels_) return preprocessorModel_ && encoderModel_;
    return preprocessorModel_ != nullptr;
}

void AsrManager::loadModels(const AsrModels& models) {
    logger_.info("Loading AsrManager with provided models");
    install(models);
    logger_.info("AsrManager loaded successfully with provided models");
}

std::shared_ptr<platform::ml::DictionaryFeatureProvider> AsrManager::preparePreprocessorInput(
    const std::vector<float>& samples, std::optional<std::int64_t> actualLength) {
    const auto count = static_cast<std::int64_t>(samples.size());
    MultiArray signal = sharedMLArrayCache().getArray({1, count}, MultiArrayDataType::Float32);
    signal.assign(samples);
    MultiArray length({1}, MultiArrayDataType::Int32);
    length.data<std::int32_t>()[0] = static_cast<std::int32_t>(actualLength.value_or(count));
    return std::make_shared<platform::ml::DictionaryFeatureProvider>(
        platform::ml::DictionaryFeatureProvider{{"audio_signal", signal}, {"audio_length", length}});
}

void AsrManager::reset() { sharedMLArrayCache().clear(); }

void AsrManager::cleanup() {
    {
        std::lock_guard guard(lock_);
        asrModels_.reset();
        preprocessorModel_.reset();
        encoderModel_.reset();
        decoderModel_.reset();
        jointModel_.reset();
    }
    sharedMLArrayCache().clear();
    logger_.info("AsrManager resources cleaned up");
}

std::string AsrManager::convertTokensToText(const std::vector<std::int64_t>& tokenIds) {
    std::lock_guard guard(lock_);
    if (vocabularyGaps_) vocabularyGaps_->noteMissing(tokenIds, vocabulary_);
    return textFromTokenIds(std::span<const std::int64_t>(tokenIds), vocabulary_);
}

float AsrManager::calculateConfidence(std::int64_t tokenCount, bool isEmpty,
                                     const std::vector<float>& tokenConfidences) const {
    return asr::calculateConfidence(tokenCount, isEmpty, tokenConfidences, logger_);
}

std::vector<TokenTiming> AsrManager::createTokenTimings(const std::vector<std::int64_t>& tokenIds,
                                                        const std::vector<std::int64_t>& timestamps,
                                                        const std::vector<float>& confidences,
                                                        const std::vector<std::int64_t>& tokenDurations) {
    std::lock_guard guard(lock_);
    if (vocabularyGaps_) vocabularyGaps_->noteMissing(tokenIds, vocabulary_);
    return asr::createTokenTimings(tokenIds, timestamps, confidences, tokenDurations, vocabulary_);
}

DuplicateRemoval AsrManager::removeDuplicateTokenSequence(const std::vector<std::int64_t>& previous,
                                                          const std::vector<std::int64_t>& current,
                                                          DuplicateSearch search) const {
    search.boundarySearchFrames = config_.tdtConfig.boundarySearchFrames;
    return asr::removeDuplicateTokenSequence(previous, current, search, logger_);
}

std::function<void(double)> AsrManager::progressHandler() {
    std::weak_ptr<AsrManager> weak = weak_from_this();
    return [weak](double progress) {
        if (const auto manager = weak.lock()) manager->progressEmitter_.report(progress);
    };
}

std::int64_t AsrManager::decoderLayerCount() {
    std::lock_guard guard(lock_);
    return asrModels_ ? decoderLayers(asrModels_->version) : 2;
}

std::optional<AsrModelVersion> AsrManager::modelVersion() {
    std::lock_guard guard(lock_);
    return asrModels_ ? std::optional(asrModels_->version) : std::nullopt;
}

bool AsrManager::melChunkContext() {
    if (config_.melChunkContextOverride) return *config_.melChunkContextOverride;
    const auto version = modelVersion();
    return !(version && isV3Family(*version));
}

std::map<std::int64_t, std::string> AsrManager::vocabulary() { return platform::lockedCopy(lock_, vocabulary_); }

std::set<int> AsrManager::punctuationTokenIds() { return platform::lockedCopy(lock_, punctuationTokenIds_); }

platform::ml::PredictionOptions& AsrManager::predictionOptions() {
    std::lock_guard guard(lock_);
    if (!predictionOptions_) predictionOptions_.emplace();
    return *predictionOptions_;
}

}  // namespace kestrune::asr
