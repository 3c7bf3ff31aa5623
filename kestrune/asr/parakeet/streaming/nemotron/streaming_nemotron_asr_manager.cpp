#include "kestrune/asr/parakeet/streaming/nemotron/streaming_nemotron_asr_manager.hpp"

#include <algorithm>

#include "kestrune/asr/parakeet/streaming/encoder_cache_manager.hpp"
#include "kestrune/asr/parakeet/streaming/streaming_asr_utils.hpp"
#include "kestrune/asr/shared/encoder_frames.hpp"
#include "kestrune/asr/shared/encoder_step.hpp"
#include "kestrune/asr/shared/feature_frames.hpp"
#include "kestrune/asr/shared/model_lookup.hpp"
#include "kestrune/shared/asr_error.hpp"
#include "kestrune/shared/download/model_hub.hpp"
#include "kestrune/shared/folder_identity.hpp"
#include "kestrune/shared/model_names.hpp"
#include "platform/base/locked_field.hpp"
#include "platform/ml/finite_values.hpp"
#include "platform/ml/vocabulary_gaps.hpp"

namespace kestrune::asr {

namespace fs = std::filesystem;
namespace NemotronNames = ModelNames::NemotronStreaming;
using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;
using Lock = std::lock_guard<std::recursive_mutex>;

namespace {

// The largest value's flat index; the lowest index on ties.
std::int64_t argmax(const MultiArray& logits) {
    const auto values = logits.toFloats();
    return std::int64_t(std::max_element(values.begin(), values.end()) - values.begin());
}

// Frames [from, from + count) of a [1, bands, frames] array into `destination` from column `at`.
void copyFrames(const MultiArray& source, std::int64_t from, std::int64_t count, const MultiArray& destination,
                std::int64_t at) {
    const std::int64_t bands = source.shape()[1];
    for (std::int64_t b = 0; b < bands; ++b)
        for (std::int64_t t = 0; t < count; ++t)
            destination.setValueAt({0, b, at + t}, source.valueAt({0, b, from + t}));
}

// The sizes metadata.json states make the stream's mel buffers, caches and decoder states: each
// must be one the models take. A value that lies would otherwise allocate what no model needs
// (a mel filter bank of a billion bands) or feed the models arrays they refuse.
void requireSizesTheModelsTake(const NemotronStreamingConfig& config, const platform::ml::Model& encoder,
                               const platform::ml::Model& decoder, const fs::path& metadata) {
    requireNemotronChunkFits(config.chunkMelFrames, config.totalMelFrames, config.preEncodeCache, metadata);
    requireNemotronInputShape(encoder, "encoder", "mel", {1, config.melFeatures, config.totalMelFrames},
                              "\"mel_features\" " + std::to_string(config.melFeatures) + " with \"total_mel_frames\" " +
                                  std::to_string(config.totalMelFrames),
                              metadata);
    requireNemotronInputShape(encoder, "encoder", "cache_channel", config.cacheChannelShape, "\"cache_channel_shape\"",
                              metadata);
    requireNemotronInputShape(encoder, "encoder", "cache_time", config.cacheTimeShape, "\"cache_time_shape\"", metadata);
    requireNemotronInputShape(decoder, "decoder", "h_in", {config.decoderLayers, 1, config.decoderHidden},
                              "\"decoder_layers\" " + std::to_string(config.decoderLayers) + " with \"decoder_hidden\" " +
                                  std::to_string(config.decoderHidden),
                              metadata);
}

}  // namespace

StreamingNemotronAsrManager::StreamingNemotronAsrManager(std::optional<platform::ml::ModelConfiguration> configuration,
                                                         std::optional<NemotronChunkSize> requestedChunkSize)
    : requestedChunkSize_(requestedChunkSize) {
    if (configuration) {
        mlConfiguration_ = *configuration;
    } else {
        mlConfiguration_.computeUnits = platform::ml::ComputeUnits::cpuAndNeuralEngine;
        mlConfiguration_.allowLowPrecisionAccumulationOnGPU = true;
    }
}

std::string StreamingNemotronAsrManager::displayName() const {
    const Lock lock(lock_);
    return "Nemotron 0.6B (" + std::to_string(config_.chunkMs) + "ms)";
}

NemotronStreamingConfig StreamingNemotronAsrManager::config() { return platform::lockedCopy(lock_, config_); }

void StreamingNemotronAsrManager::setConfig(const NemotronStreamingConfig& config) {
    platform::lockedStore(lock_, config_, config);
}

platform::ml::ModelConfiguration StreamingNemotronAsrManager::mlConfiguration() {
    return platform::lockedCopy(lock_, mlConfiguration_);
}

void StreamingNemotronAsrManager::setMlConfiguration(const platform::ml::ModelConfiguration& configuration) {
    platform::lockedStore(lock_, mlConfiguration_, configuration);
}

std::int64_t StreamingNemotronAsrManager::processedChunks() {
    const Lock lock(lock_);
    return stream_.processedChunks;
}

std::size_t StreamingNemotronAsrManager::bufferedSamples() {
    const Lock lock(lock_);
    return stream_.audioBuffer.size();
}

void StreamingNemotronAsrManager::loadModels(const std::optional<fs::path>& to,
                                             const std::optional<platform::ml::ModelConfiguration>& configuration,
                                             const DownloadProgressHandler& progressHandler) {
    const Lock lock(lock_);
    if (configuration) mlConfiguration_ = *configuration;
    const fs::path root = to ? *to : modelsRootDirectory();
    const Repo repository = requestedChunkSize_ ? repo(*requestedChunkSize_) : Repo(Repo::nemotronStreaming2240);
    const fs::path folder = root / repository.folderName();
    const ModelNames::NameSet required =
        ModelNames::names({NemotronNames::encoderInt8File, NemotronNames::decoderFile, NemotronNames::jointFile, NemotronNames::tokenizer});
    ModelHub::loadWithRecovery(repository, root, required, std::nullopt, DownloadConfig::defaultConfig(),
                               progressHandler, [&] { loadModelsFrom(folder); });
}

void StreamingNemotronAsrManager::loadModelsFrom(const fs::path& folder) {
    const Lock lock(lock_);
    logger_.info("Loading Nemotron CoreML models from " + folder.string() + "...");
    const FolderIdentity identity(folder);
    if (fs::exists(folder / NemotronNames::metadata)) {
        config_ = NemotronStreamingConfig::read(folder / NemotronNames::metadata);
        logger_.info("Loaded config: " + std::to_string(config_.chunkMs) + "ms chunks, " +
                     std::to_string(config_.chunkMelFrames) + " mel frames");
    }
    auto encoder = platform::ml::Model::load(folder / NemotronNames::encoderInt8File, mlConfiguration_);
    auto decoder = platform::ml::Model::load(folder / NemotronNames::decoderFile, mlConfiguration_);
    auto joint = platform::ml::Model::load(folder / NemotronNames::jointFile, mlConfiguration_);
    requireSizesTheModelsTake(config_, *encoder, *decoder, folder / NemotronNames::metadata);
    Models models{NemotronMelExtractor(config_.melFeatures), std::move(encoder), std::move(decoder), std::move(joint),
                  nullptr, nullptr};
    if (fs::exists(folder / NemotronNames::decoderJointFile)) {
        models.decoderJoint = platform::ml::Model::load(folder / NemotronNames::decoderJointFile, mlConfiguration_);
        logger_.info("Loaded fused decoder_joint (B1) \u2014 merged inner-loop path enabled");
    }
    // The blank ends each frame's symbols: an id the joint never scores would never end them.
    if (!platform::ml::scoresTokenId(*models.joint, "logits", config_.blankIdx))
        throw ASRError::processingFailed((folder / NemotronNames::metadata).string() + ": \"blank_idx\" " +
                                         std::to_string(config_.blankIdx) + " is not a token id the joint scores");
    models.tokenizer = std::make_shared<Tokenizer>(folder / NemotronNames::tokenizer);
    models.tokenizer->noteCoverage(config_.blankIdx);
    if (!encoderProducesNonZeroOutput(*models.encoder))
        throw ASRError::encoderInstantiationFailed(
            "Nemotron int8 encoder returned all-zero output on a load-time probe \u2014 the ANE program did not "
            "instantiate (see CoreML ANEProgramProcessRequestDirect status=0x12). This is the known cold-start "
            "failure; re-download or update the encoder model.");
    // The configuration read above went with the models it replaced: no earlier set is kept
    // beside it, and the manager refuses audio until a load succeeds.
    if (!identity.isStillNamed()) {
        models_.reset();
        throw ASRError::processingFailed(folder.string() + " was replaced while its models loaded");
    }
    stream_.carried = initialCarried();
    models_ = std::move(models);
    logger_.info("Nemotron models loaded successfully (" + std::to_string(config_.chunkMs) + "ms chunks).");
}

StreamingNemotronAsrManager::Carried StreamingNemotronAsrManager::initialCarried() const {
    auto caches = EncoderCacheManager::createInitialCaches({config_.cacheChannelShape, config_.cacheTimeShape, {1}});
    Carried carried{std::move(caches.channel),
                    std::move(caches.time),
                    std::move(caches.len),
                    std::nullopt,
                    MultiArray({config_.decoderLayers, 1, config_.decoderHidden}, MultiArrayDataType::Float32),
                    MultiArray({config_.decoderLayers, 1, config_.decoderHidden}, MultiArrayDataType::Float32),
                    std::int32_t(config_.blankIdx)};
    // The encoder counts its cache from 1.
    carried.cacheLen.setValue(0, 1);
    return carried;
}

bool StreamingNemotronAsrManager::encoderProducesNonZeroOutput(const platform::ml::Model& encoder) const {
    const Carried fresh = initialCarried();
    MultiArray mel({1, config_.melFeatures, config_.totalMelFrames}, MultiArrayDataType::Float32);
    float* values = mel.data<float>();
    for (std::int64_t i = 0; i < mel.count(); ++i) values[i] = float(i % 17) * 0.01f + 0.1f;
    const platform::ml::DictionaryFeatureProvider input{{"mel", mel},
                                                        {"mel_length", int32Scalar(config_.totalMelFrames)},
                                                        {"cache_channel", fresh.cacheChannel},
                                                        {"cache_time", fresh.cacheTime},
                                                        {"cache_len", fresh.cacheLen}};
    const auto output = platform::ml::finitePrediction(encoder, input);
    const auto encoded = outputArray(*output, "encoded");
    if (!encoded) throw ASRError::processingFailed("Encoder probe produced no `encoded` output");
    const auto flat = encoded->toFloats();
    return std::any_of(flat.begin(), flat.end(), [](float v) { return v != 0.0f; });
}

void StreamingNemotronAsrManager::appendAudio(const platform::audio::PcmBuffer& buffer) {
    appendSamples(audioConverter_.resampleBuffer(buffer));
}

void StreamingNemotronAsrManager::appendSamples(const std::vector<float>& samples) {
    const Lock lock(lock_);
    stream_.audioBuffer.insert(stream_.audioBuffer.end(), samples.begin(), samples.end());
}

std::string StreamingNemotronAsrManager::process(const platform::audio::PcmBuffer& buffer) {
    const Lock lock(lock_);
    if (!models_) throw ASRError::notInitialized();
    appendAudio(buffer);
    processBufferedAudio();
    return "";
}

void StreamingNemotronAsrManager::processBufferedAudio() {
    const Lock lock(lock_);
    if (!models_) throw ASRError::notInitialized();
    const auto chunk = std::size_t(config_.chunkSamples());
    auto& buffer = stream_.audioBuffer;
    while (chunk > 0 && buffer.size() >= chunk) {
        processChunk(std::vector<float>(buffer.begin(), buffer.begin() + std::ptrdiff_t(chunk)));
        buffer.erase(buffer.begin(), buffer.begin() + std::ptrdiff_t(chunk));
    }
}

MultiArray StreamingNemotronAsrManager::prependMelCache(const MultiArray& mel) const {
    const Lock lock(lock_);
    MultiArray input({1, config_.melFeatures, config_.totalMelFrames}, MultiArrayDataType::Float32);
    if (stream_.carried && stream_.carried->melCache) {
        const auto& melCache = *stream_.carried->melCache;
        copyFrames(melCache, 0, std::min(melCache.shape()[2], config_.totalMelFrames), input, 0);
    }
    const std::int64_t n =
        std::max<std::int64_t>(0, std::min(config_.totalMelFrames - config_.preEncodeCache, mel.shape()[2]));
    copyFrames(mel, 0, n, input, config_.preEncodeCache);
    return input;
}

void StreamingNemotronAsrManager::processChunk(const std::vector<float>& samples) {
    if (!models_ || !stream_.carried) throw ASRError::notInitialized();
    const Models& models = *models_;
    Carried& carried = *stream_.carried;
    std::int32_t token = carried.lastToken;
    MultiArray h = carried.hState, c = carried.cState;
    const MultiArray mel = models.melExtractor.melSpectrogram(samples);
    const platform::ml::DictionaryFeatureProvider input{{"mel", prependMelCache(mel)},
                                                        {"mel_length", int32Scalar(config_.totalMelFrames)},
                                                        {"cache_channel", carried.cacheChannel},
                                                        {"cache_time", carried.cacheTime},
                                                        {"cache_len", carried.cacheLen}};
    const auto output = platform::ml::finitePrediction(*models.encoder, input);
    if (auto next = outputArray(*output, "cache_channel_out")) carried.cacheChannel = *next;
    if (auto next = outputArray(*output, "cache_time_out")) carried.cacheTime = *next;
    if (auto next = outputArray(*output, "cache_len_out")) carried.cacheLen = *next;
    const auto encoded = outputArray(*output, "encoded");
    if (!encoded) throw ASRError::processingFailed("Encoder failed to produce output");
    requireFrames(*encoded, "Nemotron encoder output");
    // The chunk's own last frames, not those of the encoder input.
    const std::int64_t kept = std::min(mel.shape()[2], config_.preEncodeCache);
    MultiArray cache({1, config_.melFeatures, kept}, MultiArrayDataType::Float32);
    copyFrames(mel, mel.shape()[2] - kept, kept, cache, 0);
    carried.melCache = cache;

    const std::int64_t frames = encoded->shape()[2];
    bool emitted = false;
    constexpr std::int64_t maxSymbolsPerFrame = 10;
    for (std::int64_t t = 0; t < frames; ++t) {
        const MultiArray step = encoderFrame(*encoded, t);
        for (std::int64_t symbols = 0; symbols < maxSymbolsPerFrame;) {
            std::optional<MultiArray> logits, hOut, cOut;
            // Checked at every step, so a fused model loaded later is used at once.
            if (models.decoderJoint) {
                const platform::ml::DictionaryFeatureProvider fusedInput{
                    {"token", int32Scalar2D(token)}, {"token_length", int32Scalar(1)}, {"h_in", h}, {"c_in", c},
                    {"encoder", step}};
                const auto fused = platform::ml::finitePrediction(*models.decoderJoint, fusedInput);
                logits = outputArray(*fused, "logits");
                hOut = outputArray(*fused, "h_out");
                cOut = outputArray(*fused, "c_out");
                if (!logits || !hOut || !cOut) throw ASRError::processingFailed("Fused decoder_joint failed");
            } else {
                const platform::ml::DictionaryFeatureProvider decoderInput{
                    {"token", int32Scalar2D(token)}, {"token_length", int32Scalar(1)}, {"h_in", h}, {"c_in", c}};
                const auto decoded = platform::ml::finitePrediction(*models.decoder, decoderInput);
                const auto decoderOut = outputArray(*decoded, "decoder_out");
                hOut = outputArray(*decoded, "h_out");
                cOut = outputArray(*decoded, "c_out");
                if (!decoderOut || !hOut || !cOut) throw ASRError::processingFailed("Decoder failed");
                requireFrames(*decoderOut, "Nemotron decoder_out");
                const platform::ml::DictionaryFeatureProvider jointInput{{"encoder", step},
                                                                         {"decoder", encoderFrame(*decoderOut, 0)}};
                const auto joint = platform::ml::finitePrediction(*models.joint, jointInput);
                logits = outputArray(*joint, "logits");
                if (!logits) throw ASRError::processingFailed("Joint failed");
            }
            const std::int64_t k = argmax(*logits);
            if (k == config_.blankIdx) break;
            stream_.tokenIds.push_back(k);
            const double start = double(stream_.absoluteFrameBase + t) * encoderFrameSeconds;
            stream_.tokenTimings.push_back(
                {models.tokenizer->rawToken(k).value_or(""), k, start, start + encoderFrameSeconds, 1.0f});
            token = std::int32_t(k);
            h = *hOut;
            c = *cOut;
            emitted = true;
            ++symbols;
        }
    }
    stream_.absoluteFrameBase += frames;
    carried.lastToken = token;
    carried.hState = h;
    carried.cState = c;
    if (emitted && partialCallback_) partialCallback_(models.tokenizer->decode(stream_.tokenIds));
    ++stream_.processedChunks;
}

std::string StreamingNemotronAsrManager::finish() {
    const Lock lock(lock_);
    if (!models_) throw ASRError::notInitialized();
    // Every buffered sample is decoded: the full chunks, then the rest padded with zeros.
    StreamingAsrUtils::processRemainingAudio(stream_.audioBuffer, config_.chunkSamples(),
                                             [this](const std::vector<float>& chunk) { processChunk(chunk); });
    std::string text = models_->tokenizer->decode(stream_.tokenIds);
    stream_.lastFinishTokenTimings = std::exchange(stream_.tokenTimings, {});
    stream_.tokenIds.clear();
    return text;
}

std::pair<std::string, std::vector<TokenTiming>> StreamingNemotronAsrManager::finishWithTokenTimings() {
    const Lock lock(lock_);
    std::string text = finish();
    return {std::move(text), stream_.lastFinishTokenTimings};
}

void StreamingNemotronAsrManager::reset() {
    const Lock lock(lock_);
    stream_ = {};
    try {
        stream_.carried = initialCarried();
    } catch (const std::exception& error) {
        logger_.error(std::string("Failed to reset states: ") + error.what());
    }
}

void StreamingNemotronAsrManager::cleanup() {
    const Lock lock(lock_);
    stream_ = {};
    models_.reset();
    logger_.info("StreamingNemotronAsrManager resources cleaned up");
}

std::string StreamingNemotronAsrManager::getPartialTranscript() {
    const Lock lock(lock_);
    return models_ ? models_->tokenizer->decode(stream_.tokenIds) : "";
}

std::vector<TokenTiming> StreamingNemotronAsrManager::getTokenTimings() {
    const Lock lock(lock_);
    return stream_.tokenTimings;
}

void StreamingNemotronAsrManager::setPartialTranscriptCallback(PartialTranscriptCallback callback) {
    platform::lockedStore(lock_, partialCallback_, std::move(callback));
}

}  // namespace kestrune::asr
