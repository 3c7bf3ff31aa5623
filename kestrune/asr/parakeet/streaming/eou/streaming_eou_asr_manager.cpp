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
#include "kestrune/shared/asr_constants.hpp"
#include "kestrune/shared/asr_error.hpp"
#include "kestrune/shared/download/model_hub.hpp"
#include "kestrune/shared/model_names.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/locked_field.hpp"
#include "platform/base/sample_count.hpp"
#include "platform/ml/finite_values.hpp"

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
    return stream_.eouDetected;
}

std::size_t StreamingEouAsrManager::bufferedSamples() {
    const Lock lock(lock_);
    return stream_.audioBuffer.size();
}

std::int64_t StreamingEouAsrManager::eouDebounceMs() { return platform::lockedCopy(lock_, eouDebounceMs_); }

void StreamingEouAsrManager::setEouDebounceMs(std::int64_t milliseconds) {
    platform::lockedStore(lock_, eouDebounceMs_, milliseconds);
}

platform::ml::ModelConfiguration StreamingEouAsrManager::configuration() {
    return platform::lockedCopy(lock_, configuration_);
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
    const FolderIdentity identity(folder);
    Models models;
    models.streamingEncoder = platform::ml::Model::load(folder / EouNames::encoderFile, configuration_);
    const auto decoder = platform::ml::Model::load(folder / EouNames::decoderFile, configuration_);
    const auto joint = platform::ml::Model::load(folder / EouNames::jointFile, configuration_);
    models.tokenizer = std::make_shared<Tokenizer>(folder / EouNames::vocab);
    models.tokenizer->noteCoverage(RnntDecoder::blankId);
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
    requireFolderUnreplaced(identity, folder);
    models.rnntDecoder = std::make_unique<RnntDecoder>(decoder, joint, fused);
    stream_.caches = initialCaches();
    models_ = std::move(models);
    stream_.audioBuffer.clear();
    logger_.info("Models loaded successfully.");
}

StreamingEouAsrManager::EncoderCaches StreamingEouAsrManager::initialCaches() const {
    auto caches = EncoderCacheManager::createInitialCaches(eouCaches);
    return {EncoderCacheManager::createZeroArray({1, 128, info(chunkSize_).preCacheSize}, MultiArrayDataType::Float32),
            std::move(caches.channel), std::move(caches.time), std::move(caches.len)};
}

StreamingEouAsrManager::Stream StreamingEouAsrManager::newStream() const {
    Stream stream;
    try {
        stream.caches = initialCaches();
    } catch (...) {
    }
    return stream;
}

void StreamingEouAsrManager::appendAudio(const platform::audio::PcmBuffer& buffer) {
    appendSamples(audioConverter_.resampleBuffer(buffer));
}

void StreamingEouAsrManager::appendSamples(const std::vector<float>& samples) {
    const Lock lock(lock_);
    stream_.audioBuffer.insert(stream_.audioBuffer.end(), samples.begin(), samples.end());
}

void StreamingEouAsrManager::injectSilence(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0 ||
        seconds * double(ASRConstants::sampleRate) > double(std::numeric_limits<std::int32_t>::max()))
        throw ASRError::processingFailed("Invalid silence duration");
    const Lock lock(lock_);
    stream_.audioBuffer.resize(
        stream_.audioBuffer.size() + std::size_t(platform::sampleCount(seconds, ASRConstants::sampleRate)), 0.0f);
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
    auto& buffer = stream_.audioBuffer;
    while (std::int64_t(buffer.size()) >= size.chunkSamples) {
        processChunkAndDecode(std::vector<float>(buffer.begin(), buffer.begin() + size.chunkSamples));
        const auto advance = std::min<std::size_t>(std::size_t(size.shiftSamples), buffer.size());
        buffer.erase(buffer.begin(), buffer.begin() + std::ptrdiff_t(advance));
    }
}

void StreamingEouAsrManager::processChunkAndDecode(const std::vector<float>& chunk) {
    if (!models_ || !stream_.caches) throw ASRError::notInitialized();
    auto& caches = *stream_.caches;
    const auto& size = info(chunkSize_);
    // Each chunk's pre-emphasis starts afresh.
    const auto mel = melProcessor_->computeFlat(chunk, 0.0f);
    MultiArray features({1, 128, mel.numFrames}, MultiArrayDataType::Float32);
    std::copy(mel.mel.begin(), mel.mel.begin() + 128 * mel.numFrames, features.data<float>());
    auto& debugFeatures = stream_.debugFeatureBuffer;
    if (debugFeatures_) debugFeatures.insert(debugFeatures.end(), mel.mel.begin(), mel.mel.end());
    const platform::ml::DictionaryFeatureProvider input{{"audio_signal", features},
                                                        {"audio_length", int32Scalar(mel.melLength)},
                                                        {"pre_cache", caches.preCache},
                                                        {"cache_last_channel", caches.channel},
                                                        {"cache_last_time", caches.time},
                                                        {"cache_last_channel_len", caches.channelLength}};
    const auto output = platform::ml::finitePrediction(*models_->streamingEncoder, input);
    const auto take = [&](const char* name, MultiArray& cache) {
        const auto value = output->featureValue(name);
        if (value && value->multiArrayValue()) cache = *value->multiArrayValue();
    };
    take("new_pre_cache", caches.preCache);
    take("new_cache_last_channel", caches.channel);
    take("new_cache_last_time", caches.time);
    take("new_cache_last_channel_len", caches.channelLength);
    const auto encoded = output->featureValue("encoded_output");
    if (!encoded || !encoded->multiArrayValue()) throw ASRError::processingFailed("Missing encoder output");
    const auto result = models_->rnntDecoder->decodeWithEOU(*encoded->multiArrayValue(), 0, 0, size.validOutputLen);

    const auto& tokenizer = *models_->tokenizer;
    stream_.tokenIds.insert(stream_.tokenIds.end(), result.tokenIds.begin(), result.tokenIds.end());
    const bool gaveTokens = !result.tokenIds.empty();
    if (gaveTokens)
        for (const auto id : result.tokenIds)
            stream_.rawTokenStrings.push_back(tokenizer.piece(id).value_or("<id:" + std::to_string(id) + ">"));
    for (const auto frame : result.tokenFrames)
        stream_.tokenTimestampsMs.push_back((stream_.processedChunks * size.validOutputLen + frame) *
                                            size.frameDurationMs());
    if (partialCallback_ && gaveTokens) partialCallback_(tokenizer.decode(stream_.tokenIds));
    stream_.totalSamplesProcessed += size.shiftSamples;

    const std::int64_t total = stream_.totalSamplesProcessed;
    if (gaveTokens) {
        // New speech cancels a pending end, even when the end token followed it in this chunk.
        stream_.eouFirstDetectedAt.reset();
    } else if (!stream_.eouDetected && (stream_.eouFirstDetectedAt || result.eouDetected)) {
        const std::int64_t start = stream_.eouFirstDetectedAt.value_or(total);
        stream_.eouFirstDetectedAt = start;
        if ((total - start) * 1000 / ASRConstants::sampleRate >= eouDebounceMs_) {
            stream_.eouDetected = true;
            logger_.info("EOU confirmed at chunk " + std::to_string(stream_.processedChunks) + " (" +
                         std::to_string(total * 1000 / ASRConstants::sampleRate) + "ms)");
            stream_.eouTimestampsMs.push_back(total * 1000 / ASRConstants::sampleRate);
            if (eouCallback_) eouCallback_(tokenizer.decode(stream_.tokenIds));
        }
    }
    ++stream_.processedChunks;
}

std::string StreamingEouAsrManager::finish() {
    const Lock lock(lock_);
    const auto& size = info(chunkSize_);
    // Every buffered sample is decoded, with the recognizer's own overlap; the last chunks are
    // padded with zeros.
    runChunkLoop();
    StreamingAsrUtils::processRemainingAudio(stream_.audioBuffer, size.chunkSamples, size.shiftSamples,
                                             [this](const std::vector<float>& chunk) { processChunkAndDecode(chunk); });
    if (!models_) return "";
    std::string text = models_->tokenizer->decode(stream_.tokenIds);
    stream_.tokenIds.clear();
    stream_.tokenTimestampsMs.clear();
    stream_.rawTokenStrings.clear();
    stream_.eouTimestampsMs.clear();
    return text;
}

void StreamingEouAsrManager::reset() {
    const Lock lock(lock_);
    resetLocked();
}

void StreamingEouAsrManager::resetLocked() {
    stream_ = newStream();
    if (models_) models_->rnntDecoder->resetState();
}

void StreamingEouAsrManager::cleanup() {
    const Lock lock(lock_);
    stream_ = {};
    models_.reset();
    logger_.info("StreamingEouAsrManager resources cleaned up");
}

void StreamingEouAsrManager::setPartialTranscriptCallback(PartialTranscriptCallback callback) {
    platform::lockedStore(lock_, partialCallback_, std::move(callback));
}

void StreamingEouAsrManager::setEouCallback(PartialTranscriptCallback callback) {
    platform::lockedStore(lock_, eouCallback_, std::move(callback));
}

std::string StreamingEouAsrManager::getPartialTranscript() {
    const Lock lock(lock_);
    return models_ ? models_->tokenizer->decode(stream_.tokenIds) : "";
}

std::vector<std::int64_t> StreamingEouAsrManager::getTokenTimestampsMs() {
    const Lock lock(lock_);
    return stream_.tokenTimestampsMs;
}

std::vector<std::string> StreamingEouAsrManager::getRawTokenStrings() {
    const Lock lock(lock_);
    return stream_.rawTokenStrings;
}

std::vector<std::int64_t> StreamingEouAsrManager::getEouTimestampsMs() {
    const Lock lock(lock_);
    return stream_.eouTimestampsMs;
}

void StreamingEouAsrManager::saveDebugFeatures(const fs::path& file) {
    const Lock lock(lock_);
    const auto& features = stream_.debugFeatureBuffer;
    const nlohmann::json dump = {{"mel_features", features}, {"count", features.size()}};
    platform::writeFileAtomically(file, dump.dump(2));
    logger_.info("Dumped " + std::to_string(features.size()) + " features to " + file.string());
}

}  // namespace kestrune::asr
