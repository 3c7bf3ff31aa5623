#include "osmilune/core/audio_stream_transcriber.hpp"

#include "osmilune/core/audio/audio_processor.hpp"
#include "osmilune/core/constants.hpp"
#include "osmilune/core/whisper_error.hpp"
#include "osmilune/utilities/text_utilities.hpp"
#include "platform/unicode/graphemes.hpp"
#include "tarvenic/core/logging.hpp"

#include <algorithm>
#include <mutex>
#include <thread>

namespace osmilune {

using tarvenic::Logging;

namespace {

constexpr const char* waitingText = "Waiting for speech...";

// Whether `run` appears in `list` as one contiguous stretch of equal segments.
bool containsRun(const std::vector<TranscriptionSegment>& list, const std::vector<TranscriptionSegment>& run) {
    if (run.empty()) return true;
    return std::search(list.begin(), list.end(), run.begin(), run.end()) != list.end();
}

}  // namespace

// The transcriber's state and its serial executor (a recursive lock, so the state-change
// callback may read the state). Capture callbacks hold it weakly.
struct AudioStreamTranscriber::Core : std::enable_shared_from_this<Core> {
    std::shared_ptr<WindowLoop> transcribeTask;
    std::shared_ptr<AudioProcessing> audioProcessor;
    DecodingOptions decodingOptions;
    Settings settings;
    StateChangeCallback stateChangeCallback;
    std::function<bool()> recordPermission;
    Sleep sleep;

    mutable std::recursive_mutex executor;
    State state;

    template <typename Change>
    void set(Change&& change) {
        std::lock_guard guard(executor);
        State previous = state;
        change(state);
        if (stateChangeCallback) stateChangeCallback(previous, state);
    }

    State snapshot() const {
        std::lock_guard guard(executor);
        return state;
    }

    void showWaiting() {
        std::lock_guard guard(executor);
        if (state.currentText.empty()) set([](State& s) { s.currentText = waitingText; });
    }

    void stopCapture(const char* line) {
        set([](State& s) { s.isRecording = false; });
        audioProcessor->stopRecording();
        if (line) Logging::info(line);
    }

    void onProgress(const TranscriptionProgress& progress) {
        std::lock_guard guard(executor);
        const auto fallbacks = static_cast<std::int64_t>(progress.timings.totalDecodingFallbacks);
        if (platform::unicode::graphemeCount(progress.text) < platform::unicode::graphemeCount(state.currentText)) {
            // The waiting placeholder is no window's text and is not kept.
            if (fallbacks == state.currentFallbacks) {
                if (state.currentText != waitingText) set([](State& s) { s.unconfirmedText.push_back(s.currentText); });
            } else {
                Logging::info("Fallback occured: " + std::to_string(fallbacks));
            }
        }
        set([&](State& s) { s.currentText = progress.text; });
        set([&](State& s) { s.currentFallbacks = fallbacks; });
    }

    std::shared_ptr<TranscriptionResult> transcribeAudioSamples(const std::vector<float>& samples) {
        DecodingOptions options = decodingOptions;
        options.clipTimestamps = {snapshot().lastConfirmedSegmentEndSeconds};
        const std::int64_t window = settings.compressionCheckWindow;
        return transcribeTask->run(samples, options, [this, options, window](const TranscriptionProgress& progress) {
            onProgress(progress);
            return shouldStopEarly(progress, options, window);
        });
    }

    void transcribeCurrentBuffer() {
        const std::vector<float> samples = audioProcessor->audioSamples();
        const auto count = static_cast<std::int64_t>(samples.size());
        const float newSeconds =
            static_cast<float>(count - snapshot().lastBufferSize) / static_cast<float>(Constants::sampleRate);
        if (newSeconds <= 1.0f) {
            showWaiting();
            sleep(std::chrono::milliseconds(100));
            return;
        }
        if (settings.useVAD &&
            !AudioProcessor::isVoiceDetected(audioProcessor->relativeEnergy(), newSeconds, settings.silenceThreshold)) {
            Logging::debug("No voice detected, skipping transcribe");
            showWaiting();
            sleep(std::chrono::milliseconds(100));
            return;
        }
        set([&](State& s) { s.lastBufferSize = count; });
        std::shared_ptr<TranscriptionResult> result = transcribeAudioSamples(samples);

        std::lock_guard guard(executor);
        set([](State& s) { s.currentText.clear(); });
        set([](State& s) { s.unconfirmedText.clear(); });
        const std::vector<TranscriptionSegment> segments = result ? result->segments() : std::vector<TranscriptionSegment>{};
        const auto required = static_cast<std::size_t>(std::max<std::int64_t>(settings.requiredSegmentsForConfirmation, 0));
        if (segments.size() > required) {
            const std::vector<TranscriptionSegment> candidates(segments.begin(), segments.end() - static_cast<std::ptrdiff_t>(required));
            const float lastEnd = candidates.back().end;
            if (lastEnd > state.lastConfirmedSegmentEndSeconds) {
                set([&](State& s) { s.lastConfirmedSegmentEndSeconds = lastEnd; });
                if (!containsRun(state.confirmedSegments, candidates))
                    set([&](State& s) {
                        s.confirmedSegments.insert(s.confirmedSegments.end(), candidates.begin(), candidates.end());
                    });
            }
            set([&](State& s) { s.unconfirmedSegments.assign(segments.end() - static_cast<std::ptrdiff_t>(required), segments.end()); });
        } else {
            set([&](State& s) { s.unconfirmedSegments = segments; });
        }
    }
};

AudioStreamTranscriber::AudioStreamTranscriber(std::shared_ptr<WindowLoop> transcribeTask,
                                               std::shared_ptr<AudioProcessing> audioProcessor,
                                               DecodingOptions decodingOptions, Settings settings,
                                               StateChangeCallback stateChangeCallback,
                                               std::function<bool()> recordPermission, Sleep sleep)
    : core_(std::make_shared<Core>()) {
    core_->transcribeTask = std::move(transcribeTask);
    core_->audioProcessor = std::move(audioProcessor);
    core_->decodingOptions = std::move(decodingOptions);
    core_->settings = settings;
    core_->stateChangeCallback = std::move(stateChangeCallback);
    core_->recordPermission = recordPermission ? std::move(recordPermission) : AudioProcessor::requestRecordPermission;
    core_->sleep = sleep ? std::move(sleep) : [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); };
}

AudioStreamTranscriber::~AudioStreamTranscriber() {
    if (core_->snapshot().isRecording) core_->audioProcessor->stopRecording();
}

AudioStreamTranscriber::State AudioStreamTranscriber::state() const { return core_->snapshot(); }

void AudioStreamTranscriber::startStreamTranscription() {
    Core& core = *core_;
    if (core.snapshot().isRecording) return;
    if (!core.recordPermission()) {
        Logging::error("Microphone access was not granted.");
        throw WhisperError::microphoneUnavailable("Microphone access was not granted.");
    }
    core.set([](State& s) { s.isRecording = true; });
    std::weak_ptr<Core> weak = core_;
    try {
        core.audioProcessor->startRecordingLive(std::nullopt, [weak](const std::vector<float>&) {
            if (auto alive = weak.lock()) {
                auto energy = alive->audioProcessor->relativeEnergy();
                alive->set([&](State& s) { s.bufferEnergy = std::move(energy); });
            }
        });
    } catch (...) {
        core.stopCapture(nullptr);
        throw;
    }
    Logging::info("Realtime transcription has started");
    while (core.snapshot().isRecording) {
        try {
            core.transcribeCurrentBuffer();
        } catch (const std::exception& error) {
            Logging::error(std::string("Error: ") + error.what());
            core.stopCapture("Realtime transcription has ended");
            throw;
        }
    }
}

void AudioStreamTranscriber::stopStreamTranscription() { core_->stopCapture("Realtime transcription has ended"); }

std::optional<bool> AudioStreamTranscriber::shouldStopEarly(const TranscriptionProgress& progress,
                                                            const DecodingOptions& options,
                                                            std::int64_t compressionCheckWindow) {
    const auto window = static_cast<std::size_t>(std::max<std::int64_t>(compressionCheckWindow, 0));
    if (progress.tokens.size() > window) {
        std::vector<std::int64_t> latest(progress.tokens.end() - static_cast<std::ptrdiff_t>(window), progress.tokens.end());
        if (TextUtilities::compressionRatio(latest) > options.compressionRatioThreshold.value_or(0.0f)) return false;
    }
    if (progress.avgLogprob && options.logProbThreshold && *progress.avgLogprob < *options.logProbThreshold)
        return false;
    return std::nullopt;
}

}  // namespace osmilune
