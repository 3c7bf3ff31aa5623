#include "kestrune/diarizer/sortformer/sortformer_diarizer.hpp"

#include <algorithm>

#include "kestrune/shared/asr_constants.hpp"
#include "kestrune/shared/audio_converter.hpp"
#include "kestrune/shared/domain_error.hpp"
#include "platform/base/locked_field.hpp"
#include "platform/base/number_description.hpp"

namespace kestrune {

SortformerDiarizer::SortformerDiarizer(SortformerConfig config, diarizer::DiarizerTimelineConfig timelineConfig)
    : timeline_(std::make_shared<DiarizerTimeline>([&] {
          timelineConfig.numSpeakers = config.numSpeakers;
          return timelineConfig;
      }())),
      state_(config),
      config_(config),
      stateUpdater_(config),
      // The front end the models were trained with, the same as the whole-recording loader's.
      melSpectrogram_(ASRConstants::sampleRate, 128, 512, 160, 400, 0.97f, 1, 5.96046448e-08f,
                      AudioMelSpectrogram::LogFloorMode::additive, false) {
    resetMelStream();
}

void SortformerDiarizer::initialize(const std::filesystem::path& mainModelPath,
                                    std::optional<platform::ml::ComputeUnits> computeUnits) {
    logger_.info("Initializing Sortformer diarizer (combined pipeline mode)");
    auto models = SortformerModels::load(config_, mainModelPath, computeUnits);
    const double duration = models.compilationDuration;
    installModels(std::move(models));
    logger_.info("Sortformer initialized in " + platform::fixedText(duration, 2) + "s");
}

void SortformerDiarizer::initialize(SortformerModels models) {
    installModels(std::move(models));
    logger_.info("Sortformer initialized with pre-loaded models");
}

void SortformerDiarizer::installModels(SortformerModels models) {
    if (const auto embedded = models.embeddedConfig()) {
        const auto& c = config_;
        if (embedded->chunkLen != c.chunkLen || embedded->chunkLeftContext != c.chunkLeftContext ||
            embedded->chunkRightContext != c.chunkRightContext || embedded->fifoLen != c.fifoLen ||
            embedded->spkcacheLen != c.spkcacheLen) {
            const auto n = [](std::int64_t value) { return std::to_string(value); };
            logger_.error(
                "Sortformer config mismatch \u2014 diarizer config does not match the loaded model. This produces "
                "incorrect and much slower diarization. diarizer(chunkLen=" + n(c.chunkLen) + ", leftCtx=" +
                n(c.chunkLeftContext) + ", rightCtx=" + n(c.chunkRightContext) + ", fifoLen=" + n(c.fifoLen) +
                ", spkcacheLen=" + n(c.spkcacheLen) + ") vs model(chunkLen=" + n(embedded->chunkLen) + ", leftCtx=" +
                n(embedded->chunkLeftContext) + ", rightCtx=" + n(embedded->chunkRightContext) + ", fifoLen=" +
                n(embedded->fifoLen) + ", spkcacheLen=" + n(embedded->spkcacheLen) +
                "). Construct SortformerDiarizer with the SortformerConfig matching the model variant.");
        }
    }
    std::lock_guard guard(lock_);
    models_ = std::move(models);
    state_ = SortformerStreamingState(config_);
    resetBuffers(false);
}

void SortformerDiarizer::setStopToken(std::stop_token stop) { platform::lockedStore(lock_, stop_, std::move(stop)); }

bool SortformerDiarizer::isAvailable() const {
    std::lock_guard guard(lock_);
    return models_.has_value();
}

std::int64_t SortformerDiarizer::numFramesProcessed() const { return platform::lockedCopy(lock_, numFramesProcessed_); }

std::shared_ptr<diarizer::DiarizerTimeline> SortformerDiarizer::timeline() const {
    return platform::lockedCopy(lock_, timeline_);
}

SortformerStreamingState SortformerDiarizer::state() const { return platform::lockedCopy(lock_, state_); }

std::vector<float> SortformerDiarizer::normalized(std::span<const float> samples,
                                                  std::optional<double> sourceSampleRate) const {
    const auto target = static_cast<double>(config_.sampleRate);
    if (!sourceSampleRate || *sourceSampleRate == target || samples.empty())
        return {samples.begin(), samples.end()};
    return AudioConverter(target).resample(samples, *sourceSampleRate);
}

void SortformerDiarizer::addAudio(std::span<const float> samples, std::optional<double> sourceSampleRate) {
    const auto audio = normalized(samples, sourceSampleRate);
    std::lock_guard guard(lock_);
    appendAudio(audio);
}

void SortformerDiarizer::appendAudio(std::span<const float> samples) {
    if (melInputExhausted_) {
        if (!warnedDroppedAudio_) {
            logger_.warning("Audio added after finalizeSession is ignored; call reset() to start a new session");
            warnedDroppedAudio_ = true;
        }
        return;
    }
    audioBuffer_.insert(audioBuffer_.end(), samples.begin(), samples.end());
    realSamplesReceived_ += static_cast<std::int64_t>(samples.size());
    emitCompleteFrames();
}

std::optional<diarizer::DiarizerTimelineUpdate> SortformerDiarizer::process() {
    std::lock_guard guard(lock_);
    return processUnlocked();
}

std::optional<diarizer::DiarizerTimelineUpdate> SortformerDiarizer::process(std::span<const float> samples,
                                                                            std::optional<double> sourceSampleRate) {
    const auto audio = normalized(samples, sourceSampleRate);
    std::lock_guard guard(lock_);
    const bool closed = melInputExhausted_;
    appendAudio(audio);  // dropped with the one-time warning once closed
    if (closed) return std::nullopt;
    return processUnlocked();
}

std::optional<diarizer::DiarizerTimelineUpdate> SortformerDiarizer::processUnlocked() {
    auto result = runChunks();
    if (!result) return std::nullopt;
    numFramesProcessed_ += result->finalizedFrameCount;
    return timeline_->addChunk(*result);
}

std::optional<diarizer::DiarizerTimelineUpdate> SortformerDiarizer::finalizeSession() {
    std::lock_guard guard(lock_);
    if (!models_) throw SortformerError::notInitialized();
    if (finalized_) return std::nullopt;
    closeAudio();
    std::vector<float> finalized;
    std::optional<std::vector<float>> lastTentative;
    while (auto result = runChunks()) {
        finalized.insert(finalized.end(), result->finalizedPredictions.begin(), result->finalizedPredictions.end());
        numFramesProcessed_ += result->finalizedFrameCount;
        lastTentative = std::move(result->tentativePredictions);
    }
    // At the end of the audio the look-ahead frames become final as they are.
    if (!lastTentative) lastTentative = timeline_->tentativePredictions();
    finalized.insert(finalized.end(), lastTentative->begin(), lastTentative->end());
    numFramesProcessed_ += static_cast<std::int64_t>(lastTentative->size()) / config_.numSpeakers;
    std::optional<DiarizerTimelineUpdate> update;
    if (!finalized.empty()) update = timeline_->addPredictions(std::move(finalized), {});
    timeline_->finalize();
    finalized_ = true;
    return update;
}

void SortformerDiarizer::reset() {
    std::lock_guard guard(lock_);
    state_ = SortformerStreamingState(config_);
    resetBuffers(false);
    logger_.debug("Sortformer state reset");
}

void SortformerDiarizer::cleanup() {
    std::lock_guard guard(lock_);
    models_.reset();
    state_.cleanup();
    resetBuffers(false);
    logger_.info("Sortformer resources cleaned up");
}

void SortformerDiarizer::resetMelStream() {
    featureBuffer_.clear();
    startFeat_ = 0;
    lastAudioSample_ = 0;
    melFramesEmitted_ = 0;
    realSamplesReceived_ = 0;
    melInputExhausted_ = false;
    warnedDroppedAudio_ = false;
    // The left half of the first frame's centre padding.
    audioBuffer_.assign(static_cast<std::size_t>(melSpectrogram_.nFFT() / 2), 0.0f);
}

void SortformerDiarizer::resetBuffers(bool keepingSpeakers) {
    resetMelStream();
    diarizerChunkIndex_ = 0;
    numFramesProcessed_ = 0;
    finalized_ = false;
    timeline_->reset(keepingSpeakers);
    featureBuffer_.reserve(static_cast<std::size_t>((config_.chunkMelFrames() + config_.coreFrames()) *
                                                    config_.melFeatures));
}

void SortformerDiarizer::emitCompleteFrames() {
    if (melInputExhausted_) return;
    const std::int64_t half = config_.melWindow / 2, hop = config_.melStride;
    if (realSamplesReceived_ < half) return;
    // Frames whose whole window lies inside the audio received so far.
    const std::int64_t complete = (realSamplesReceived_ - half) / hop + 1;
    if (complete > melFramesEmitted_) emitFrames(complete - melFramesEmitted_);
}

void SortformerDiarizer::emitFrames(std::int64_t count) {
    auto mel = melSpectrogram_.computeFlatTransposed(audioBuffer_, lastAudioSample_,
                                                     AudioMelSpectrogram::PaddingMode::prePadded, count);
    const auto values = static_cast<std::size_t>(count * config_.melFeatures);
    featureBuffer_.insert(featureBuffer_.end(), mel.mel.begin(),
                          mel.mel.begin() + static_cast<std::ptrdiff_t>(std::min(values, mel.mel.size())));
    const auto consumed = std::min(audioBuffer_.size(), static_cast<std::size_t>(count * config_.melStride));
    if (consumed > 0) lastAudioSample_ = audioBuffer_[consumed - 1];
    audioBuffer_.erase(audioBuffer_.begin(), audioBuffer_.begin() + static_cast<std::ptrdiff_t>(consumed));
    melFramesEmitted_ += count;
}

void SortformerDiarizer::closeAudio() {
    if (melInputExhausted_) return;
    melInputExhausted_ = true;
    const std::int64_t received = realSamplesReceived_;
    if (received < 1) return;
    const std::int64_t total = (received + melSpectrogram_.nFFT() - config_.melWindow) / config_.melStride + 1;
    const std::int64_t count = total - melFramesEmitted_;
    if (count < 1) return;
    // Right padding that pre-emphasis turns into zeros: x_last c^(j + 1).
    const auto half = static_cast<std::size_t>(melSpectrogram_.nFFT() / 2);
    const float c = melSpectrogram_.preemph();
    std::vector<float> padding(half, 0.0f);
    if (c != 0 && !audioBuffer_.empty()) {
        float value = audioBuffer_.back();
        for (auto& sample : padding) sample = value *= c;
    }
    audioBuffer_.insert(audioBuffer_.end(), padding.begin(), padding.end());
    emitFrames(count);
}

std::optional<SortformerDiarizer::Chunk> SortformerDiarizer::nextChunk() {
    const std::int64_t lc = std::int64_t{config_.chunkLeftContext} * config_.subsamplingFactor;
    const std::int64_t rc = std::int64_t{config_.chunkRightContext} * config_.subsamplingFactor;
    const std::int64_t width = config_.melFeatures;
    const auto frames = static_cast<std::int64_t>(featureBuffer_.size()) / width;
    const std::int64_t end = std::min(frames, startFeat_ + config_.coreFrames());
    // A chunk needs its whole core and its whole right context.
    if (startFeat_ >= end || end + rc > frames) return std::nullopt;
    const std::int64_t leftOffset = std::min(startFeat_, lc);
    const std::int64_t first = startFeat_ - leftOffset;
    Chunk chunk;
    chunk.length = end + rc - first;
    chunk.features.assign(featureBuffer_.begin() + first * width, featureBuffer_.begin() + (end + rc) * width);
    startFeat_ = end;
    // Only the next chunk's left context stays behind the cursor.
    if (const std::int64_t drop = end - lc; drop >= 1) {
        featureBuffer_.erase(featureBuffer_.begin(), featureBuffer_.begin() + drop * width);
        startFeat_ -= drop;
    }
    return chunk;
}

SortformerModels::MainModelOutput SortformerDiarizer::runModel(const std::vector<float>& features,
                                                               std::int64_t length) {
    if (stop_.stop_requested()) throw CancellationError();
    auto output = models_->runMainModel(features, length, state_.spkcache, state_.spkcacheLength, state_.fifo,
                                        state_.fifoLength, config_);
    // Only the chunk's valid pre-encoder frames enter the state.
    const auto valid = output.chunkLength > 0 ? output.chunkLength * config_.preEncoderDims : 0;
    output.chunkEmbeddings.resize(
        std::min(output.chunkEmbeddings.size(), static_cast<std::size_t>(std::max<std::int64_t>(valid, 0))));
    return output;
}

std::optional<diarizer::DiarizerChunkResult> SortformerDiarizer::runChunks() {
    if (!models_) throw SortformerError::notInitialized();
    std::vector<float> finalized, tentative;
    std::int64_t finalizedFrames = 0;
    while (auto chunk = nextChunk()) {
        const auto output = runModel(chunk->features, chunk->length);
        const int leftContext = diarizerChunkIndex_ == 0 ? 0 : config_.chunkLeftContext;
        auto result = stateUpdater_.streamingUpdate(state_, output.chunkEmbeddings, output.predictions, leftContext,
                                                    config_.chunkRightContext);
        finalized.insert(finalized.end(), result.confirmed.begin(), result.confirmed.end());
        finalizedFrames += result.confirmedFrameCount();
        tentative = std::move(result.tentative);
        ++diarizerChunkIndex_;
    }
    if (finalized.empty()) return std::nullopt;
    const auto tentativeFrames = static_cast<std::int64_t>(tentative.size()) / config_.numSpeakers;
    return diarizer::DiarizerChunkResult(numFramesProcessed_, std::move(finalized), finalizedFrames,
                                         std::move(tentative), tentativeFrames);
}

}  // namespace kestrune
