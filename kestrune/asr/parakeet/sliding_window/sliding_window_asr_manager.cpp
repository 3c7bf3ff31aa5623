#include "kestrune/asr/parakeet/sliding_window/sliding_window_asr_manager.hpp"

#include <algorithm>
#include <cstdio>

#include "kestrune/shared/asr_constants.hpp"
#include "kestrune/shared/asr_error.hpp"
#include "kestrune/shared/domain_error.hpp"
#include "kestrune/shared/elapsed_time.hpp"
#include "platform/base/locked_field.hpp"
#include "platform/base/number_description.hpp"
#include "platform/unicode/whitespace.hpp"

namespace kestrune::asr {

std::string audioSourceName(AudioSource source) { return source == AudioSource::microphone ? "microphone" : "system"; }

namespace {

constexpr std::int64_t samplesPerFrame = 1280;

}  // namespace

std::shared_ptr<SlidingWindowAsrManager> SlidingWindowAsrManager::make(SlidingWindowAsrConfig config) {
    return std::shared_ptr<SlidingWindowAsrManager>(new SlidingWindowAsrManager(std::move(config)));
}

SlidingWindowAsrManager::SlidingWindowAsrManager(SlidingWindowAsrConfig config)
    : config_(std::move(config)),
      chunkSamples_(SlidingWindowAsrConfig::sampleCount(config_.chunkSeconds)),
      leftSamples_(SlidingWindowAsrConfig::sampleCount(config_.leftContextSeconds)),
      rightSamples_(SlidingWindowAsrConfig::sampleCount(config_.rightContextSeconds)),
      input_(Input::make()) {
    logger_.info("Initialized SlidingWindowAsrManager with config: chunk=" + platform::numberDescription(config_.chunkSeconds) +
                 "s left=" + platform::numberDescription(config_.leftContextSeconds) +
                 "s right=" + platform::numberDescription(config_.rightContextSeconds) + "s");
}

SlidingWindowAsrManager::~SlidingWindowAsrManager() {
    input_.second.finish();
    if (!recognizerTask_.joinable()) return;
    if (recognizerTask_.get_id() == std::this_thread::get_id())
        recognizerTask_.detach();  // the task let go of the last reference; it ends on its own
    else
        recognizerTask_.join();
}

std::string SlidingWindowAsrManager::volatileTranscript() {
    const std::lock_guard guard(lock_);
    return transcript_.volatileTranscript;
}

std::string SlidingWindowAsrManager::confirmedTranscript() {
    const std::lock_guard guard(lock_);
    return transcript_.confirmedTranscript;
}

AudioSource SlidingWindowAsrManager::source() { return platform::lockedCopy(lock_, audioSource_); }

std::int64_t SlidingWindowAsrManager::processedChunks() { return platform::lockedCopy(lock_, processedChunks_); }

std::int64_t SlidingWindowAsrManager::failedWindowCount() { return platform::lockedCopy(lock_, failedWindowCount_); }

void SlidingWindowAsrManager::configureVocabularyBoosting(const CustomVocabularyContext& vocabulary,
                                                          const CtcModels& ctcModels,
                                                          const std::optional<VocabularyRescorer::Config>& config) {
    auto session = std::make_shared<const VocabularyBoostingSession>(vocabulary, ctcModels, config);
    const auto termCount = vocabulary.terms.size();
    const std::lock_guard guard(lock_);
    vocabularyBoosting_ = std::move(session);
    logger_.info("Vocabulary boosting configured with " + std::to_string(termCount) +
                 " terms (isLargeVocab: " + (termCount > 10 ? "true" : "false") + ")");
}

void SlidingWindowAsrManager::loadModels(const std::optional<std::filesystem::path>& to,
                                         const DownloadProgressHandler& progressHandler) {
    logger_.info("Loading ASR models...");
    const auto folder =
        AsrModels::download(to, false, AsrModelVersion::v3, ParakeetEncoderPrecision::int8, progressHandler);
    const auto models = AsrModels::load(folder, std::nullopt, AsrModelVersion::v3, ParakeetEncoderPrecision::int8,
                                        std::nullopt, progressHandler);
    loadModels(models);
}

void SlidingWindowAsrManager::loadModels(const AsrModels& models) {
    logger_.info("Loading SlidingWindowAsrManager with provided models");
    auto manager = AsrManager::make(config_.asrConfig());
    manager->loadModels(models);
    {
        const std::lock_guard guard(lock_);
        asrManager_ = std::move(manager);
    }
    logger_.info("SlidingWindowAsrManager loaded successfully");
}

void SlidingWindowAsrManager::startStreaming(AudioSource source) {
    config_.validate();
    const std::lock_guard guard(lock_);
    if (!asrManager_) throw ASRError::notInitialized();
    // Two tasks would compete for one input queue.
    if (taskRunning_)
        throw SlidingWindowAsrError::invalidConfiguration("recognition is already running for source: " +
                                                          audioSourceName(audioSource_));
    logger_.info("Starting sliding-window ASR engine for source: " + audioSourceName(source) + "...");
    audioSource_ = source;
    ++stateGeneration_;
    decoderState_ = TdtDecoderState::make(asrManager_->decoderLayerCount());
    segmentIndex_ = 0;
    lastProcessedFrame_ = 0;
    accumulatedTokens_.clear();
    accumulatedTokenTimestamps_.clear();
    transcript_.lastWindowRenderedLastWord.reset();
    failedWindowCount_ = 0;
    lastWindowError_.reset();
    startTime_ = std::chrono::steady_clock::now();
    if (recognizerTask_.joinable()) recognizerTask_.join();  // ended: it only marks its end after the lock
    taskStop_ = std::stop_source();
    taskRunning_ = true;
    recognizerTask_ = std::thread(runRecognizerTask, weak_from_this(), input_.first, taskStop_.get_token());
    logger_.info("Sliding-window ASR engine started successfully");
}

void SlidingWindowAsrManager::streamAudio(const platform::audio::PcmBuffer& buffer) { input_.second.yield(buffer); }

SlidingWindowAsrManager::UpdateStream SlidingWindowAsrManager::transcriptionUpdates() {
    auto [stream, continuation] = UpdateStream::make();
    const std::lock_guard guard(lock_);
    const auto generation = ++updateGeneration_;
    // A stream that ends uninstalls only itself, never the one that replaced it.
    continuation.onTermination([weak = weak_from_this(), generation] {
        if (const auto self = weak.lock()) {
            const std::lock_guard guard(self->lock_);
            if (self->updateGeneration_ == generation) self->updateContinuation_.reset();
        }
    });
    updateContinuation_ = std::move(continuation);
    return stream;
}

void SlidingWindowAsrManager::runRecognizerTask(std::weak_ptr<SlidingWindowAsrManager> weak, Input input,
                                                std::stop_token stop) {
    if (const auto self = weak.lock()) self->logger_.info("Recognition task started, waiting for audio...");
    bool flush = true;
    while (const auto buffer = input.next()) {
        const auto self = weak.lock();
        if (!self) return;  // nobody is left to read the result
        std::vector<float> samples;
        try {
            samples = self->audioConverter_.resampleBuffer(*buffer);  // the converter is this thread's
        } catch (const std::exception& error) {
            if (dynamic_cast<const CancellationError*>(&error) || stop.stop_requested()) {
                flush = false;
                break;
            }
            const auto wrapped = SlidingWindowAsrError::audioBufferProcessingFailed(error);
            self->logger_.error("Audio buffer processing error: " + wrapped.errorDescription());
            const std::lock_guard guard(self->lock_);
            self->attemptErrorRecovery(wrapped);
            continue;
        }
        {
            const std::lock_guard guard(self->lock_);
            self->sampleBuffer_.insert(self->sampleBuffer_.end(), samples.begin(), samples.end());
        }
        while (self->decodeNextWindow(false, stop)) {
        }
    }
    const auto self = weak.lock();
    if (!self) return;
    if (flush) {
        while (self->decodeNextWindow(true, stop)) {
        }
        self->logger_.info("Recognition task completed");
    }
    self->markTaskEnded();
}

void SlidingWindowAsrManager::markTaskEnded() {
    {
        const std::lock_guard guard(lock_);
        taskRunning_ = false;
    }
    taskEnded_.notify_all();
}

std::optional<SlidingWindowAsrManager::Window> SlidingWindowAsrManager::nextWindow(bool flushing) const {
    Window window;
    std::int64_t end = 0;
    if (!flushing) {
        // A regular window: left context, a whole chunk and its look-ahead, once all are buffered.
        end = nextWindowCenterStart_ + chunkSamples_ + rightSamples_;
        if (availableEnd() < end) return std::nullopt;
        window.start = std::max<std::int64_t>(0, nextWindowCenterStart_ - leftSamples_);
        window.advance = chunkSamples_;
    } else {
        // The tail: what is left, a chunk at a time, with no look-ahead.
        if (nextWindowCenterStart_ >= availableEnd()) return std::nullopt;
        window.advance = std::min(chunkSamples_, availableEnd() - nextWindowCenterStart_);
        end = nextWindowCenterStart_ + window.advance;
        window.isLast = end >= availableEnd();
        window.start = std::max<std::int64_t>(0, nextWindowCenterStart_ - leftSamples_);
        // The last window reaches back a whole chunk and its left context.
        if (window.isLast)
            window.start = std::min(window.start, std::max<std::int64_t>(0, end - chunkSamples_ - leftSamples_));
    }
    auto samples = bufferedSamples(window.start, end);
    if (!samples) return std::nullopt;
    window.samples = std::move(*samples);
    return window;
}

void SlidingWindowAsrManager::advancePast(const Window& window) {
    nextWindowCenterStart_ += window.advance;
    discardProcessedSamples();
}

std::optional<std::vector<float>> SlidingWindowAsrManager::bufferedSamples(std::int64_t start, std::int64_t end) const {
    const std::int64_t from = start - bufferStartIndex_, to = end - bufferStartIndex_;
    if (from < 0 || to <= from || to > std::int64_t(sampleBuffer_.size())) return std::nullopt;
    return std::vector<float>(sampleBuffer_.begin() + from, sampleBuffer_.begin() + to);
}

void SlidingWindowAsrManager::discardProcessedSamples() {
    const std::int64_t discard =
        std::max<std::int64_t>(0, nextWindowCenterStart_ - leftSamples_ - chunkSamples_) - bufferStartIndex_;
    if (discard < 1 || discard > std::int64_t(sampleBuffer_.size())) return;
    sampleBuffer_.erase(sampleBuffer_.begin(), sampleBuffer_.begin() + discard);
    bufferStartIndex_ += discard;
}

bool SlidingWindowAsrManager::decodeNextWindow(bool flushing, std::stop_token stop) {
    const auto started = std::chrono::steady_clock::now();

    // What the window reads, copied under the lock.
    std::optional<Window> window;
    std::uint64_t generation = 0;
    std::shared_ptr<AsrManager> manager;
    std::optional<TdtDecoderState> state;
    std::vector<std::int64_t> previousTokens, previousTimestamps;
    std::shared_ptr<const VocabularyBoostingSession> boosting;
    {
        const std::lock_guard guard(lock_);
        window = nextWindow(flushing);
        if (!window) return false;
        if (!asrManager_ || !decoderState_) {
            advancePast(*window);  // nothing to decode with: the window is skipped
            return true;
        }
        generation = stateGeneration_;
        manager = asrManager_;
        state = decoderState_;
        previousTokens = accumulatedTokens_;
        previousTimestamps = accumulatedTokenTimestamps_;
        boosting = vocabularyBoosting_;
    }

    // The model passes, without the lock: other calls are served meanwhile.
    AsrManager::WindowTranscription output;
    std::optional<SlidingWindowAsrError> failure;
    bool stopped = false;
    try {
        output = manager->transcribeChunk(window->samples, *state, previousTokens, previousTimestamps,
                                          window->start / samplesPerFrame, window->isLast, config_.language);
    } catch (const std::exception& error) {
        stopped = dynamic_cast<const CancellationError*>(&error) || stop.stop_requested();
        if (!stopped) failure = SlidingWindowAsrError::modelProcessingFailed(error);
    }
    const double processingTime = secondsSince(started);
    ASRResult result;
    std::vector<std::int64_t> globalFrames;
    std::optional<VocabularyRescorer::RescoreOutput> rescored;
    if (!failure && !stopped) {
        globalFrames = SlidingWindowTranscript::applyGlobalFrameOffset(output.timestamps, window->start);
        result.text = manager->convertTokensToText(output.tokens);
        result.duration = double(window->samples.size()) / double(manager->config().sampleRate);
        result.tokenTimings = manager->createTokenTimings(output.tokens, globalFrames, output.confidences, {});
        result.confidence =
            manager->calculateConfidence(std::int64_t(output.tokens.size()),
                                         platform::unicode::trimmingAscii(result.text).empty(), output.confidences);
        result.processingTime = processingTime;
        if (boosting) rescored = boosting->rescore(result.text, *result.tokenTimings, window->samples);
    }

    // The result joins the state, unless a reset or a new start replaced it meanwhile.
    const std::lock_guard guard(lock_);
    if (generation != stateGeneration_) return false;
    if (stopped) {
        advancePast(*window);
        return true;
    }
    if (failure) {
        ++failedWindowCount_;
        lastWindowError_ = std::move(failure);
        logger_.error("Model processing error (window failure #" + std::to_string(failedWindowCount_) +
                      "): " + lastWindowError_->errorDescription());
        attemptErrorRecovery(*lastWindowError_);
        advancePast(*window);
        return true;
    }
    decoderState_ = std::move(state);

    // The window decoded the previous trailing word again: take the old copy back.
    const std::int64_t dropped = output.droppedPreviousTokens;
    if (dropped >= 1 && dropped < std::int64_t(accumulatedTokens_.size())) {
        const std::vector<std::int64_t> removed(accumulatedTokens_.end() - dropped, accumulatedTokens_.end());
        const auto removedText = manager->convertTokensToText(removed);
        accumulatedTokens_.resize(accumulatedTokens_.size() - std::size_t(dropped));
        const auto timestampCut = std::min<std::size_t>(std::size_t(dropped), accumulatedTokenTimestamps_.size());
        accumulatedTokenTimestamps_.resize(accumulatedTokenTimestamps_.size() - timestampCut);
        transcript_.removeTakenBack(removedText);
    }

    accumulatedTokens_.insert(accumulatedTokens_.end(), output.tokens.begin(), output.tokens.end());
    for (std::size_t i = 0; i < output.tokens.size(); ++i)
        accumulatedTokenTimestamps_.push_back(i < globalFrames.size() ? globalFrames[i] : -1);
    const std::int64_t lastFrame = globalFrames.empty() ? 0 : *std::max_element(globalFrames.begin(), globalFrames.end());
    lastProcessedFrame_ = std::max(lastProcessedFrame_, lastFrame);
    ++segmentIndex_;
    ++processedChunks_;
    char timeText[32];
    std::snprintf(timeText, sizeof timeText, "%.3f", processingTime);
    logger_.debug("Chunk " + std::to_string(processedChunks_) + ": '" + result.text + "', time: " + timeText + "s)");

    const double contextSeconds = double(availableEnd()) / double(ASRConstants::sampleRate);
    const bool confirmed = SlidingWindowTranscript::shouldConfirm(result.confidence, contextSeconds, config_);

    std::string rendered = result.text;
    std::vector<VocabularyRescorer::RescoringResult> applied;
    std::optional<std::vector<std::string>> detectedTerms, appliedTerms;
    if (boosting) {
        detectedTerms = std::vector<std::string>();
        if (rescored) {
            rendered = rescored->text;
            detectedTerms = rescored->detectedTerms;
            for (const auto& replacement : rescored->replacements)
                if (replacement.shouldReplace) applied.push_back(replacement);
        }
        std::vector<std::string> words;
        for (const auto& replacement : applied)
            if (replacement.replacementWord) words.push_back(*replacement.replacementWord);
        if (!words.empty()) appliedTerms = std::move(words);
    }
    transcript_.update(rendered, result.confidence, confirmed, contextSeconds, config_, logger_);
    transcript_.lastWindowRenderedLastWord = SlidingWindowTranscript::renderedLastWord(result.text, rendered, applied);

    SlidingWindowTranscriptionUpdate update;
    update.text = rendered;
    update.isConfirmed = confirmed;
    update.confidence = result.confidence;
    update.timestamp = std::chrono::system_clock::now();
    update.tokenIds = output.tokens;
    update.tokenTimings = *result.tokenTimings;
    update.ctcDetectedTerms = std::move(detectedTerms);
    update.ctcAppliedTerms = std::move(appliedTerms);
    if (updateContinuation_) updateContinuation_->yield(std::move(update));
    advancePast(*window);
    return true;
}

void SlidingWindowAsrManager::attemptErrorRecovery(const SlidingWindowAsrError& error) {
    logger_.warning(std::string("Attempting error recovery for: ") + error.errorDescription());
    if (error.kind() == SlidingWindowAsrError::Kind::audioBufferProcessingFailed) {
        logger_.info("Recovering from audio buffer error");
    } else if (error.kind() == SlidingWindowAsrError::Kind::modelProcessingFailed) {
        logger_.info("Recovering from model processing error - resetting decoder state");
        resetDecoderForRecovery();
    }
}

void SlidingWindowAsrManager::resetDecoderForRecovery() {
    if (!asrManager_) return;
    decoderState_ = TdtDecoderState::make(asrManager_->decoderLayerCount());
    logger_.info("Successfully reset decoder state during error recovery");
}

std::string SlidingWindowAsrManager::finish() {
    logger_.info("Finishing sliding-window ASR...");
    input_.second.finish();
    std::unique_lock lock(lock_);
    taskEnded_.wait(lock, [&] { return !taskRunning_; });
    if (recognizerTask_.joinable() && recognizerTask_.get_id() != std::this_thread::get_id()) recognizerTask_.join();

    if (processedChunks_ == 0 && lastWindowError_) {
        logger_.error("All " + std::to_string(failedWindowCount_) +
                      " window(s) failed to process; throwing last error instead of returning an empty transcript");
        throw *lastWindowError_;
    }
    if (failedWindowCount_ >= 1)
        logger_.warning(std::to_string(failedWindowCount_) +
                        " window(s) failed during streaming; transcript may be missing segments");
    std::string text;
    if (!vocabularyBoosting_ && !accumulatedTokens_.empty() && asrManager_)
        text = asrManager_->convertTokensToText(accumulatedTokens_);
    else
        text = SlidingWindowTranscript::appendingVolatile(transcript_.confirmedTranscript, transcript_.volatileTranscript);
    logger_.info("Final transcription: " + std::to_string(text.size()) + " characters");
    return text;
}

void SlidingWindowAsrManager::reset() {
    const std::lock_guard guard(lock_);
    ++stateGeneration_;
    transcript_.confirmedTranscript.clear();
    transcript_.volatileTranscript.clear();
    processedChunks_ = 0;
    failedWindowCount_ = 0;
    lastWindowError_.reset();
    startTime_ = std::chrono::steady_clock::now();
    sampleBuffer_.clear();
    bufferStartIndex_ = 0;
    nextWindowCenterStart_ = 0;
    if (asrManager_) decoderState_ = TdtDecoderState::make(asrManager_->decoderLayerCount());
    segmentIndex_ = 0;
    lastProcessedFrame_ = 0;
    accumulatedTokens_.clear();
    accumulatedTokenTimestamps_.clear();
    transcript_.lastWindowRenderedLastWord.reset();
    logger_.info("SlidingWindowAsrManager reset for source: " + audioSourceName(audioSource_));
}

void SlidingWindowAsrManager::cancel() {
    input_.second.finish();
    std::optional<UpdateStream::Continuation> updates;
    {
        const std::lock_guard guard(lock_);
        taskStop_.request_stop();
        updates = updateContinuation_;
    }
    if (updates) updates->finish();  // its termination handler takes the lock
    logger_.info("SlidingWindowAsrManager cancelled");
}

void SlidingWindowAsrManager::cleanup() {
    cancel();
    std::shared_ptr<AsrManager> manager;
    {
        const std::lock_guard guard(lock_);
        manager = std::move(asrManager_);
        asrManager_.reset();
    }
    if (manager) manager->cleanup();
    logger_.info("SlidingWindowAsrManager resources cleaned up");
}

}  // namespace kestrune::asr
