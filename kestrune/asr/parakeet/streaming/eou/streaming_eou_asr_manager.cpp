#include "kestrune/asr/parakeet/streaming/eou/streaming_eou_asr_manager.hpp"

#include <cmath>
#include <cstdlib>
#include <limits>

#include <nlohmann/json.hpp>

#include "kestrune/asr/parakeet/streaming/encoder_cache_manager.hpp"
#include "kestrune/asr/parakeet/streaming/streaming_asr_utils.hpp"
#include "kestrune/asr/shared/feature_frames.hpp"
#include "kestrune/asr/shared/model_lookup.hpp"
#include "kestrune/asr/shared/transducer_mel_front_end.hpp"
#include "kestrune/shared/asr_error.hpp"
#include "kestrune/shared/download/model_hub.hpp"
#include "kestrune/shared/model_names.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/sample_count.hpp"

namespace kestrune::asr {

namespace fs = std::filesystem;
namespace EouNames = ModelNames::ParakeetEOU;
using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;
using Lock = std::lock_guard<std::recursive_mutex>;

namespace {

const EncoderCacheManager::CacheConfig eouCaches{{17, 1, 70, 512}, {17, 1, 512, 8}, {1}};
constexpr const char* fusedFile = "decoder_joint_decision_fused.mlmodelc";

}  // namespace

StreamingEouAsrManager::StreamingEouAsrManager(std::optional<platform::ml::ModelConfiguration> configuration,
                                               StreamingChunkSize chunkSize, std::int64_t eouDebounceMs,
                                               bool debugFeatures)
    : melProcessor_(makeTransducerMelFrontEnd(128)),
      chunkSize_(chunkSize),
      eouDebounceMs_(eouDebounceMs),
      configuration_(configuration.value_or(platform::ml::ModelConfiguration{})),
      debugFeatures_(debugFeatures) {
    logger_.info("Initialized with chunk size: " + std::to_string(info(chunkSize_).durationMs) +
                 "ms, EOU debounce: " + std::to_string(eouDebounceMs_) + "ms");
}

std::string StreamingEouAsrManager::displayName() const {
    return "Parakeet EOU 120M (" + std::to_string(info(chunkSize_).durationMs) + "ms)";
}

bool StreamingEouAsrManager::eouDetected() {
    const Lock lock(lock_);
    return eouDetected_;
}

std::size_t StreamingEouAsrManager::bufferedSamples() {
    const Lock lock(lock_);
    return audioBuffer_.size();
}

std::int64_t StreamingEouAsrManager::eouDebounceMs() {
    const Lock lock(lock_);
    return eouDebounceMs_;
}

void StreamingEouAsrManager::setEouDebounceMs(std::int64_t milliseconds) {
    const Lock lock(lock_);
    eouDebounceMs_ = milliseconds;
}

platform::ml::ModelConfiguration StreamingEouAsrManager::configuration() {
    const Lock lock(lock_);
    return configuration_;
}

void StreamingEouAsrManager::loadModels(const std::optional<fs::path>& to,
                                        const std::optional<platform::ml::ModelConfiguration>& configuration,
                                        const DownloadProgressHandler& progressHandler) {
    const Lock lock(lock_);
    if (configuration) configuration_ = *configuration;
    // The default base folder repeats the repository's first folder name; kept so that
    // existing downloads are found.
    const fs::path base = to ? *to : modelsRootDirectory() / "parakeet-eou-streaming";
    const fs::path folder = base / repo(chunkSize_).folderName();
    ModelHub::loadWithRecovery(repo(chunkSize_), base, EouNames::requiredModels(), std::nullopt,
                               DownloadConfig::defaultConfig(), progressHandler, [&] { loadModelsFrom(folder); });
}

void StreamingEouAsrManager::loadModelsFrom(const fs::path& folder) {
    const Lock lock(lock_);
    logger_.info("Loading CoreML models from " + folder.string() + "...");
    streamingEncoder_ = platform::ml::Model::load(folder / EouNames::encoderFile, configuration_);
    decoder_ = platform::ml::Model::load(folder / EouNames::decoderFile, configuration_);
    joint_ = platform::ml::Model::load(folder / EouNames::jointFile, configuration_);
    tokenizer_ = std::make_shared<Tokenizer>(folder / EouNames::vocab);
    std::shared_ptr<platform::ml::Model> fused;
    const char* fusedSwitch = std::getenv("VELM_EOU_FUSED");
    if (fusedSwitch && std::string(fusedSwitch) == "1") {
        if (fs::exists(folder / fusedFile)) {
            fused = platform::ml::Model::load(folder / fusedFile, configuration_);
            logger_.info("VELM_EOU_FUSED=1: using fused decoder+joint_decision (1 dispatch per RNNT step)");
        } else {
            logger_.warning(std::string("VELM_EOU_FUSED=1 set but ") + fusedFile + " not found in " + folder.string() +
                            "; using reference decoder+joint path");
        }
    }
    rnntDecoder_ = std::make_unique<RnntDecoder>(decoder_, joint_, fused);
    resetStates();
    audioBuffer_.clear();
    logger_.info("Models loaded successfully.");
}

void StreamingEouAsrManager::resetStates() {
    preCache_ = EncoderCacheManager::createZeroArray({1, 128, info(chunkSize_).preCacheSize}, MultiArrayDataType::Float32);
    auto caches = EncoderCacheManager::createInitialCaches(eouCaches);
    cacheLastChannel_ = std::move(caches.channel);
    cacheLastTime_ = std::move(caches.time);
    cacheLastChannelLen_ = std::move(caches.len);
}

void StreamingEouAsrManager::appendAudio(const platform::audio::PcmBuffer& buffer) {
    appendSamples(audioConverter_.resampleBuffer(buffer));
}

void StreamingEouAsrManager::appendSamples(const std::vector<float>& samples) {
    const Lock lock(lock_);
    audioBuffer_.insert(audioBuffer_.end(), samples.begin(), samples.end());
}

void StreamingEouAsrManager::injectSilence(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0 || seconds * 16000.0 > double(std::numeric_limits<std::int32_t>::max()))
        throw ASRError::processingFailed("Invalid silence duration");
    const Lock lock(lock_);
    audioBuffer_.resize(audioBuffer_.size() + std::size_t(platform::sampleCount(seconds, 16000)), 0.0f);
}

std::string StreamingEouAsrManager::process(const platform::audio::PcmBuffer& buffer) {
    appendAudio(buffer);
    processBufferedAudio();
    return "";
}

void StreamingEouAsrManager::processBufferedAudio() {
    const Lock lock(lock_);
    runChunkLoop();
}

void StreamingEouAsrManager::runChunkLoop() {
    const auto& size = info(chunkSize_);
    while (std::int64_t(audioBuffer_.size()) >= size.chunkSamples) {
        processChunkAndDecode(std::vector<float>(audioBuffer_.begin(), audioBuffer_.begin() + size.chunkSamples));
        const auto advance = std::min<std::size_t>(std::size_t(size.shiftSamples), audioBuffer_.size());
        audioBuffer_.erase(audioBuffer_.begin(), audioBuffer_.begin() + std::ptrdiff_t(advance));
    }
}

void StreamingEouAsrManager::processChunkAndDecode(const std::vector<float>& chunk) {
    if (!streamingEncoder_ || !preCache_ || !cacheLastChannel_ || !cacheLastTime_ || !cacheLastChannelLen_ ||
        !rnntDecoder_)
        throw ASRError::notInitialized();
    const auto& size = info(chunkSize_);
    // Each chunk's pre-emphasis starts afresh.
    const auto mel = melProcessor_->computeFlat(chunk, 0.0f);
    MultiArray features({1, 128, mel.numFrames}, MultiArrayDataType::Float32);
    std::copy(mel.mel.begin(), mel.mel.begin() + 128 * mel.numFrames, features.data<float>());
    if (debugFeatures_) debugFeatureBuffer_.insert(debugFeatureBuffer_.end(), mel.mel.begin(), mel.mel.end());
    const platform::ml::DictionaryFeatureProvider input{{"audio_signal", features},
                                                        {"audio_length", int32Scalar(mel.melLength)},
                                                        {"pre_cache", *preCache_},
                                                        {"cache_last_channel", *cacheLastChannel_},
                                                        {"cache_last_time", *cacheLastTime_},
                                                        {"cache_last_channel_len", *cacheLastChannelLen_}};
    const auto output = streamingEncoder_->prediction(input);
    const auto take = [&](const char* name, std::optional<MultiArray>& cache) {
        const auto value = output->featureValue(name);
        if (value && value->multiArrayValue()) cache = *value->multiArrayValue();
    };
    take("new_pre_cache", preCache_);
    take("new_cache_last_channel", cacheLastChannel_);
    take("new_cache_last_time", cacheLastTime_);
    take("new_cache_last_channel_len", cacheLastChannelLen_);
    const auto encoded = output->featureValue("encoded_output");
    if (!encoded || !encoded->multiArrayValue()) throw ASRError::processingFailed("Missing encoder output");
    const auto result = rnntDecoder_->decodeWithEOU(*encoded->multiArrayValue(), 0, 0, size.validOutputLen);

    accumulatedTokenIds_.insert(accumulatedTokenIds_.end(), result.tokenIds.begin(), result.tokenIds.end());
    const bool gaveTokens = !result.tokenIds.empty();
    if (tokenizer_ && gaveTokens)
        for (const auto id : result.tokenIds)
            accumulatedRawTokenStrings_.push_back(tokenizer_->piece(id).value_or("<id:" + std::to_string(id) + ">"));
    for (const auto frame : result.tokenFrames)
        accumulatedTokenTimestampsMs_.push_back((processedChunks_ * size.validOutputLen + frame) * size.frameDurationMs());
    if (partialCallback_ && tokenizer_ && gaveTokens) partialCallback_(tokenizer_->decode(accumulatedTokenIds_));
    totalSamplesProcessed_ += size.shiftSamples;

    const std::int64_t total = totalSamplesProcessed_;
    if (gaveTokens) {
        // New speech cancels a pending end, even when the end token followed it in this chunk.
        eouFirstDetectedAt_.reset();
    } else if (!eouDetected_ && (eouFirstDetectedAt_ || result.eouDetected)) {
        const std::int64_t start = eouFirstDetectedAt_.value_or(total);
        eouFirstDetectedAt_ = start;
        if ((total - start) * 1000 / 16000 >= eouDebounceMs_) {
            eouDetected_ = true;
            logger_.info("EOU confirmed at chunk " + std::to_string(processedChunks_) + " (" +
                         std::to_string(total * 1000 / 16000) + "ms)");
            accumulatedEouTimestampsMs_.push_back(total * 1000 / 16000);
            if (eouCallback_ && tokenizer_) eouCallback_(tokenizer_->decode(accumulatedTokenIds_));
        }
    }
    ++processedChunks_;
}

std::string StreamingEouAsrManager::finish() {
    const Lock lock(lock_);
    const auto& size = info(chunkSize_);
    // Every buffered sample is decoded, with the recognizer's own overlap; the last chunks are
    // padded with zeros.
    runChunkLoop();
    StreamingAsrUtils::processRemainingAudio(audioBuffer_, size.chunkSamples, size.shiftSamples,
                                             [this](const std::vector<float>& chunk) { processChunkAndDecode(chunk); });
    if (!tokenizer_) return "";
    std::string text = tokenizer_->decode(accumulatedTokenIds_);
    accumulatedTokenIds_.clear();
    accumulatedTokenTimestampsMs_.clear();
    accumulatedRawTokenStrings_.clear();
    accumulatedEouTimestampsMs_.clear();
    return text;
}

void StreamingEouAsrManager::reset() {
    const Lock lock(lock_);
    resetLocked();
}

void StreamingEouAsrManager::resetLocked() {
    audioBuffer_.clear();
    accumulatedTokenIds_.clear();
    accumulatedTokenTimestampsMs_.clear();
    accumulatedRawTokenStrings_.clear();
    accumulatedEouTimestampsMs_.clear();
    debugFeatureBuffer_.clear();
    processedChunks_ = 0;
    totalSamplesProcessed_ = 0;
    eouDetected_ = false;
    eouFirstDetectedAt_.reset();
    try {
        resetStates();
    } catch (...) {
    }
    if (rnntDecoder_) rnntDecoder_->resetState();
}

void StreamingEouAsrManager::cleanup() {
    const Lock lock(lock_);
    resetLocked();
    streamingEncoder_.reset();
    decoder_.reset();
    joint_.reset();
    rnntDecoder_.reset();
    tokenizer_.reset();
    preCache_.reset();
    cacheLastChannel_.reset();
    cacheLastTime_.reset();
    cacheLastChannelLen_.reset();
    logger_.info("StreamingEouAsrManager resources cleaned up");
}

void StreamingEouAsrManager::setPartialTranscriptCallback(PartialTranscriptCallback callback) {
    const Lock lock(lock_);
    partialCallback_ = std::move(callback);
}

void StreamingEouAsrManager::setEouCallback(PartialTranscriptCallback callback) {
    const Lock lock(lock_);
    eouCallback_ = std::move(callback);
}

std::string StreamingEouAsrManager::getPartialTranscript() {
    const Lock lock(lock_);
    return tokenizer_ ? tokenizer_->decode(accumulatedTokenIds_) : "";
}

std::vector<std::int64_t> StreamingEouAsrManager::getTokenTimestampsMs() {
    const Lock lock(lock_);
    return accumulatedTokenTimestampsMs_;
}

std::vector<std::string> StreamingEouAsrManager::getRawTokenStrings() {
    const Lock lock(lock_);
    return accumulatedRawTokenStrings_;
}

std::vector<std::int64_t> StreamingEouAsrManager::getEouTimestampsMs() {
    const Lock lock(lock_);
    return accumulatedEouTimestampsMs_;
}

void StreamingEouAsrManager::saveDebugFeatures(const fs::path& file) {
    const Lock lock(lock_);
    const nlohmann::json dump = {{"mel_features", debugFeatureBuffer_}, {"count", debugFeatureBuffer_.size()}};
    platform::writeFileAtomically(file, dump.dump(2));
    logger_.info("Dumped " + std::to_string(debugFeatureBuffer_.size()) + " features to " + file.string());
}

}  // namespace kestrune::asr
