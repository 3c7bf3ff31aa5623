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
#include "kestrune/shared/model_names.hpp"
#include "platform/ml/finite_values.hpp"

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

NemotronStreamingConfig StreamingNemotronAsrManager::config() {
    const Lock lock(lock_);
    return config_;
}

void StreamingNemotronAsrManager::setConfig(const NemotronStreamingConfig& config) {
    const Lock lock(lock_);
    config_ = config;
}

platform::ml::ModelConfiguration StreamingNemotronAsrManager::mlConfiguration() {
    const Lock lock(lock_);
    return mlConfiguration_;
}

void StreamingNemotronAsrManager::setMlConfiguration(const platform::ml::ModelConfiguration& configuration) {
    const Lock lock(lock_);
    mlConfiguration_ = configuration;
}

std::int64_t StreamingNemotronAsrManager::processedChunks() {
    const Lock lock(lock_);
    return processedChunks_;
}

std::size_t StreamingNemotronAsrManager::bufferedSamples() {
    const Lock lock(lock_);
    return audioBuffer_.size();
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
    if (fs::exists(folder / NemotronNames::metadata)) {
        config_ = NemotronStreamingConfig::read(folder / NemotronNames::metadata);
        logger_.info("Loaded config: " + std::to_string(config_.chunkMs) + "ms chunks, " +
                     std::to_string(config_.chunkMelFrames) + " mel frames");
    }
    melExtractor_.emplace(config_.melFeatures);
    encoder_ = platform::ml::Model::load(folder / NemotronNames::encoderInt8File, mlConfiguration_);
    decoder_ = platform::ml::Model::load(folder / NemotronNames::decoderFile, mlConfiguration_);
    joint_ = platform::ml::Model::load(folder / NemotronNames::jointFile, mlConfiguration_);
    if (fs::exists(folder / NemotronNames::decoderJointFile)) {
        decoderJoint_ = platform::ml::Model::load(folder / NemotronNames::decoderJointFile, mlConfiguration_);
        logger_.info("Loaded fused decoder_joint (B1) \u2014 merged inner-loop path enabled");
    }
    tokenizer_ = std::make_shared<Tokenizer>(folder / NemotronNames::tokenizer);
    tokenizer_->noteCoverage(config_.blankIdx);
    resetStates();
    if (!encoderProducesNonZeroOutput())
        throw ASRError::encoderInstantiationFailed(
            "Nemotron int8 encoder returned all-zero output on a load-time probe \u2014 the ANE program did not "
            "instantiate (see CoreML ANEProgramProcessRequestDirect status=0x12). This is the known cold-start "
            "failure; re-download or update the encoder model.");
    resetStates();
    logger_.info("Nemotron models loaded successfully (" + std::to_string(config_.chunkMs) + "ms chunks).");
}

void StreamingNemotronAsrManager::resetStates() {
    auto caches = EncoderCacheManager::createInitialCaches({config_.cacheChannelShape, config_.cacheTimeShape, {1}});
    cacheChannel_ = std::move(caches.channel);
    cacheTime_ = std::move(caches.time);
    cacheLen_ = std::move(caches.len);
    // The encoder counts its cache from 1.
    cacheLen_->setValue(0, 1);
    melCache_.reset();
    hState_ = MultiArray({config_.decoderLayers, 1, config_.decoderHidden}, MultiArrayDataType::Float32);
    cState_ = MultiArray({config_.decoderLayers, 1, config_.decoderHidden}, MultiArrayDataType::Float32);
    lastToken_ = std::int32_t(config_.blankIdx);
}

bool StreamingNemotronAsrManager::encoderProducesNonZeroOutput() const {
    if (!encoder_ || !cacheChannel_ || !cacheTime_ || !cacheLen_) throw ASRError::notInitialized();
    MultiArray mel({1, config_.melFeatures, config_.totalMelFrames}, MultiArrayDataType::Float32);
    float* values = mel.data<float>();
    for (std::int64_t i = 0; i < mel.count(); ++i) values[i] = float(i % 17) * 0.01f + 0.1f;
    const platform::ml::DictionaryFeatureProvider input{{"mel", mel},
                                                        {"mel_length", int32Scalar(config_.totalMelFrames)},
                                                        {"cache_channel", *cacheChannel_},
                                                        {"cache_time", *cacheTime_},
                                                        {"cache_len", *cacheLen_}};
    const auto output = platform::ml::finitePrediction(*encoder_, input);
    const auto encoded = outputArray(*output, "encoded");
    if (!encoded) throw ASRError::processingFailed("Encoder probe produced no `encoded` output");
    const auto flat = encoded->toFloats();
    return std::any_of(flat.begin(), flat.end(), [](float v) { return v != 0.0f; });
}

bool StreamingNemotronAsrManager::loaded() const { return melExtractor_ && encoder_ && decoder_ && joint_; }

void StreamingNemotronAsrManager::appendAudio(const platform::audio::PcmBuffer& buffer) {
    appendSamples(audioConverter_.resampleBuffer(buffer));
}

void StreamingNemotronAsrManager::appendSamples(const std::vector<float>& samples) {
    const Lock lock(lock_);
    audioBuffer_.insert(audioBuffer_.end(), samples.begin(), samples.end());
}

std::string StreamingNemotronAsrManager::process(const platform::audio::PcmBuffer& buffer) {
    const Lock lock(lock_);
    if (!loaded()) throw ASRError::notInitialized();
    appendAudio(buffer);
    processBufferedAudio();
    return "";
}

void StreamingNemotronAsrManager::processBufferedAudio() {
    const Lock lock(lock_);
    if (!loaded()) throw ASRError::notInitialized();
    const auto chunk = std::size_t(config_.chunkSamples());
    while (chunk > 0 && audioBuffer_.size() >= chunk) {
        processChunk(std::vector<float>(audioBuffer_.begin(), audioBuffer_.begin() + std::ptrdiff_t(chunk)));
        audioBuffer_.erase(audioBuffer_.begin(), audioBuffer_.begin() + std::ptrdiff_t(chunk));
    }
}

MultiArray StreamingNemotronAsrManager::prependMelCache(const MultiArray& mel) const {
    const Lock lock(lock_);
    MultiArray input({1, config_.melFeatures, config_.totalMelFrames}, MultiArrayDataType::Float32);
    if (melCache_) copyFrames(*melCache_, 0, std::min(melCache_->shape()[2], config_.totalMelFrames), input, 0);
    const std::int64_t n =
        std::max<std::int64_t>(0, std::min(config_.totalMelFrames - config_.preEncodeCache, mel.shape()[2]));
    copyFrames(mel, 0, n, input, config_.preEncodeCache);
    return input;
}

void StreamingNemotronAsrManager::processChunk(const std::vector<float>& samples) {
    if (!melExtractor_ || !encoder_ || !decoder_ || !joint_ || !cacheChannel_ || !cacheTime_ || !cacheLen_ ||
        !hState_ || !cState_)
        throw ASRError::notInitialized();
    std::int32_t token = lastToken_;
    MultiArray h = *hState_, c = *cState_;
    const MultiArray mel = melExtractor_->melSpectrogram(samples);
    const platform::ml::DictionaryFeatureProvider input{{"mel", prependMelCache(mel)},
                                                        {"mel_length", int32Scalar(config_.totalMelFrames)},
                                                        {"cache_channel", *cacheChannel_},
                                                        {"cache_time", *cacheTime_},
                                                        {"cache_len", *cacheLen_}};
    const auto output = platform::ml::finitePrediction(*encoder_, input);
    if (auto next = outputArray(*output, "cache_channel_out")) cacheChannel_ = *next;
    if (auto next = outputArray(*output, "cache_time_out")) cacheTime_ = *next;
    if (auto next = outputArray(*output, "cache_len_out")) cacheLen_ = *next;
    const auto encoded = outputArray(*output, "encoded");
    if (!encoded) throw ASRError::processingFailed("Encoder failed to produce output");
    requireFrames(*encoded, "Nemotron encoder output");
    // The chunk's own last frames, not those of the encoder input.
    const std::int64_t kept = std::min(mel.shape()[2], config_.preEncodeCache);
    MultiArray cache({1, config_.melFeatures, kept}, MultiArrayDataType::Float32);
    copyFrames(mel, mel.shape()[2] - kept, kept, cache, 0);
    melCache_ = cache;

    const std::int64_t frames = encoded->shape()[2];
    bool emitted = false;
    constexpr std::int64_t maxSymbolsPerFrame = 10;
    for (std::int64_t t = 0; t < frames; ++t) {
        const MultiArray step = encoderFrame(*encoded, t);
        for (std::int64_t symbols = 0; symbols < maxSymbolsPerFrame;) {
            std::optional<MultiArray> logits, hOut, cOut;
            // Checked at every step, so a fused model loaded later is used at once.
            if (decoderJoint_) {
                const platform::ml::DictionaryFeatureProvider fusedInput{
                    {"token", int32Scalar2D(token)}, {"token_length", int32Scalar(1)}, {"h_in", h}, {"c_in", c},
                    {"encoder", step}};
                const auto fused = platform::ml::finitePrediction(*decoderJoint_, fusedInput);
                logits = outputArray(*fused, "logits");
                hOut = outputArray(*fused, "h_out");
                cOut = outputArray(*fused, "c_out");
                if (!logits || !hOut || !cOut) throw ASRError::processingFailed("Fused decoder_joint failed");
            } else {
                const platform::ml::DictionaryFeatureProvider decoderInput{
                    {"token", int32Scalar2D(token)}, {"token_length", int32Scalar(1)}, {"h_in", h}, {"c_in", c}};
                const auto decoded = platform::ml::finitePrediction(*decoder_, decoderInput);
                const auto decoderOut = outputArray(*decoded, "decoder_out");
                hOut = outputArray(*decoded, "h_out");
                cOut = outputArray(*decoded, "c_out");
                if (!decoderOut || !hOut || !cOut) throw ASRError::processingFailed("Decoder failed");
                requireFrames(*decoderOut, "Nemotron decoder_out");
                const platform::ml::DictionaryFeatureProvider jointInput{{"encoder", step},
                                                                         {"decoder", encoderFrame(*decoderOut, 0)}};
                const auto joint = platform::ml::finitePrediction(*joint_, jointInput);
                logits = outputArray(*joint, "logits");
                if (!logits) throw ASRError::processingFailed("Joint failed");
            }
            const std::int64_t k = argmax(*logits);
            if (k == config_.blankIdx) break;
            accumulatedTokenIds_.push_back(k);
            const double start = double(absoluteFrameBase_ + t) * encoderFrameSeconds;
            accumulatedTokenTimings_.push_back(
                {tokenizer_ ? tokenizer_->rawToken(k).value_or("") : "", k, start, start + encoderFrameSeconds, 1.0f});
            token = std::int32_t(k);
            h = *hOut;
            c = *cOut;
            emitted = true;
            ++symbols;
        }
    }
    absoluteFrameBase_ += frames;
    lastToken_ = token;
    hState_ = h;
    cState_ = c;
    if (emitted && partialCallback_ && tokenizer_) partialCallback_(tokenizer_->decode(accumulatedTokenIds_));
    ++processedChunks_;
}

std::string StreamingNemotronAsrManager::finish() {
    const Lock lock(lock_);
    if (!tokenizer_ || !loaded()) throw ASRError::notInitialized();
    // Every buffered sample is decoded: the full chunks, then the rest padded with zeros.
    StreamingAsrUtils::processRemainingAudio(audioBuffer_, config_.chunkSamples(),
                                             [this](const std::vector<float>& chunk) { processChunk(chunk); });
    std::string text = tokenizer_->decode(accumulatedTokenIds_);
    lastFinishTokenTimings_ = std::exchange(accumulatedTokenTimings_, {});
    accumulatedTokenIds_.clear();
    return text;
}

std::pair<std::string, std::vector<TokenTiming>> StreamingNemotronAsrManager::finishWithTokenTimings() {
    const Lock lock(lock_);
    std::string text = finish();
    return {std::move(text), lastFinishTokenTimings_};
}

void StreamingNemotronAsrManager::reset() {
    const Lock lock(lock_);
    audioBuffer_.clear();
    accumulatedTokenIds_.clear();
    accumulatedTokenTimings_.clear();
    lastFinishTokenTimings_.clear();
    processedChunks_ = 0;
    absoluteFrameBase_ = 0;
    try {
        resetStates();
    } catch (const std::exception& error) {
        logger_.error(std::string("Failed to reset states: ") + error.what());
    }
}

void StreamingNemotronAsrManager::cleanup() {
    const Lock lock(lock_);
    reset();
    melExtractor_.reset();
    encoder_.reset();
    decoder_.reset();
    joint_.reset();
    decoderJoint_.reset();
    tokenizer_.reset();
    cacheChannel_.reset();
    cacheTime_.reset();
    cacheLen_.reset();
    melCache_.reset();
    hState_.reset();
    cState_.reset();
    logger_.info("StreamingNemotronAsrManager resources cleaned up");
}

std::string StreamingNemotronAsrManager::getPartialTranscript() {
    const Lock lock(lock_);
    return tokenizer_ ? tokenizer_->decode(accumulatedTokenIds_) : "";
}

std::vector<TokenTiming> StreamingNemotronAsrManager::getTokenTimings() {
    const Lock lock(lock_);
    return accumulatedTokenTimings_;
}

void StreamingNemotronAsrManager::setPartialTranscriptCallback(PartialTranscriptCallback callback) {
    const Lock lock(lock_);
    partialCallback_ = std::move(callback);
}

}  // namespace kestrune::asr
