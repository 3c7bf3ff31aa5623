// Live transcription in overlapping windows with the token-and-duration transducer: buffers of
// any format are queued from any thread, converted to 16 kHz mono by a recognizer thread and cut
// into windows of left context, a centre chunk and right context. Each window continues the
// previous one (decoder state and token history carried, repeats removed at the seam), is
// optionally rescored against a custom vocabulary and published as one update; finish() drains
// the queue, decodes the tail and returns the text.
// State is guarded by the recognizer's lock. A window copies what it reads under the lock, runs its
// models (the decode and the vocabulary rescoring) without it, so that calls made meanwhile are
// served, and joins its result to the state they leave, unless a reset replaced that state.
//
//   auto manager = SlidingWindowAsrManager::make(SlidingWindowAsrConfig::defaultConfig());
//   manager->loadModels(models);
//   auto updates = manager->transcriptionUpdates();
//   manager->startStreaming(AudioSource::microphone);
//   manager->streamAudio(buffer);           // any thread
//   std::string text = manager->finish();
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/vocabulary_boosting_session.hpp"
#include "kestrune/asr/parakeet/sliding_window/sliding_window_asr_config.hpp"
#include "kestrune/asr/parakeet/sliding_window/sliding_window_transcript.hpp"
#include "kestrune/asr/parakeet/sliding_window/tdt/asr_manager.hpp"
#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/async_throwing_stream.hpp"
#include "kestrune/shared/audio_converter.hpp"
#include "kestrune/shared/download_types.hpp"
#include "platform/audio/pcm_buffer.hpp"

namespace kestrune::asr {

// "microphone" or "system", as the logs name a source.
std::string audioSourceName(AudioSource source);

class SlidingWindowAsrManager : public std::enable_shared_from_this<SlidingWindowAsrManager> {
public:
    using UpdateStream = AsyncThrowingStream<SlidingWindowTranscriptionUpdate>;

    static std::shared_ptr<SlidingWindowAsrManager> make(SlidingWindowAsrConfig config);
    // Closes the input; waits for the recognizer thread unless it is the one releasing us.
    ~SlidingWindowAsrManager();

    std::string volatileTranscript();
    std::string confirmedTranscript();
    AudioSource source();
    const SlidingWindowAsrConfig& config() const { return config_; }

    // Builds the session first; on failure the previous one stays.
    void configureVocabularyBoosting(const CustomVocabularyContext& vocabulary, const CtcModels& ctcModels,
                                     const std::optional<VocabularyRescorer::Config>& config);
    // Downloads and loads the v3 int8 model set; errors pass unchanged, the previous recognizer stays.
    void loadModels(const std::optional<std::filesystem::path>& to, const DownloadProgressHandler& progressHandler);
    void loadModels(const AsrModels& models);
    // SlidingWindowAsrError.invalidConfiguration for an oversized window or while a recognizer
    // thread runs; ASRError.notInitialized without models. Starts the recognizer thread.
    void startStreaming(AudioSource source);
    // Any thread, without the recognizer's lock; dropped once the input is closed.
    void streamAudio(const platform::audio::PcmBuffer& buffer);
    // A new stream that replaces (without ending) the one installed before.
    UpdateStream transcriptionUpdates();
    // Closes the input, waits for the tail to be decoded and returns the text; throws the last
    // window error when every window failed.
    std::string finish();
    void reset();
    void cleanup();
    // Closes the input, asks the recognizer thread to stop and ends the update stream.
    void cancel();

    std::int64_t processedChunks();
    std::int64_t failedWindowCount();

private:
    explicit SlidingWindowAsrManager(SlidingWindowAsrConfig config);

    using Input = AsyncThrowingStream<platform::audio::PcmBuffer>;
    static void runRecognizerTask(std::weak_ptr<SlidingWindowAsrManager> weak, Input input, std::stop_token stop);

    // A window cut from the buffer: its samples from an absolute position, whether it ends the
    // stream, and how far the next window's centre moves once it is done.
    struct Window {
        std::vector<float> samples;
        std::int64_t start = 0;
        bool isLast = false;
        std::int64_t advance = 0;
    };
    // The next regular window, or while flushing the next piece of the tail; nothing when it is
    // not buffered yet. The lock is held for these four.
    std::optional<Window> nextWindow(bool flushing) const;
    void advancePast(const Window& window);
    // Absolute positions; nothing when the range is empty or not buffered.
    std::optional<std::vector<float>> bufferedSamples(std::int64_t start, std::int64_t end) const;
    void discardProcessedSamples();
    // Takes the lock itself: copies the next window and the state it continues, decodes without
    // the lock, then commits and publishes. False when no window is due, or when a reset
    // replaced the state meanwhile (the result is dropped and the caller stops where it was).
    bool decodeNextWindow(bool flushing, std::stop_token stop);
    // With the lock held.
    void attemptErrorRecovery(const SlidingWindowAsrError& error);
    void resetDecoderForRecovery();
    std::int64_t availableEnd() const { return bufferStartIndex_ + std::int64_t(sampleBuffer_.size()); }
    // Ends the task's bookkeeping and wakes finish().
    void markTaskEnded();

    const AppLogger logger_{"SlidingWindowASR"};
    const AudioConverter audioConverter_;
    const SlidingWindowAsrConfig config_;
    const std::int64_t chunkSamples_, leftSamples_, rightSamples_;
    // The input queue: the recognizer thread reads the first, streamAudio fills the second.
    const std::pair<Input, Input::Continuation> input_;

    std::mutex lock_;
    std::condition_variable taskEnded_;
    std::optional<UpdateStream::Continuation> updateContinuation_;
    std::uint64_t updateGeneration_ = 0;  // counts the installed update streams
    std::shared_ptr<AsrManager> asrManager_;
    std::thread recognizerTask_;
    std::stop_source taskStop_;
    bool taskRunning_ = false;
    AudioSource audioSource_ = AudioSource::microphone;
    std::optional<TdtDecoderState> decoderState_;
    std::int64_t segmentIndex_ = 0;
    std::int64_t lastProcessedFrame_ = 0;
    std::vector<std::int64_t> accumulatedTokens_;
    std::vector<std::int64_t> accumulatedTokenTimestamps_;
    SlidingWindowTranscript transcript_;
    std::vector<float> sampleBuffer_;
    std::int64_t bufferStartIndex_ = 0;
    std::int64_t nextWindowCenterStart_ = 0;
    std::uint64_t stateGeneration_ = 0;  // moved on by every reset of the streaming state
    std::optional<std::chrono::steady_clock::time_point> startTime_;
    std::int64_t processedChunks_ = 0;
    std::int64_t failedWindowCount_ = 0;
    std::optional<SlidingWindowAsrError> lastWindowError_;
    std::shared_ptr<const VocabularyBoostingSession> vocabularyBoosting_;
};

}  // namespace kestrune::asr
