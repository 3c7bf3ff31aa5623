// Live transcription of the microphone: records through the audio processor and, whenever
// more than a second of new audio has come in, transcribes everything from the end of the
// last confirmed segment. The tail of each pass stays unconfirmed until later passes.
#pragma once

#include "osmilune/core/audio/audio_processing.hpp"
#include "osmilune/core/decoding_options.hpp"
#include "osmilune/core/transcription_result.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace osmilune {

// The engine's window loop as the stream transcriber runs it: the samples (16 kHz) within
// the options' clip ranges, window by window; the callback sees each progress report and may
// answer false to stop the current window. Throws what decoding throws.
class WindowLoop {
public:
    using ProgressCallback = std::function<std::optional<bool>(const TranscriptionProgress&)>;
    virtual ~WindowLoop() = default;
    virtual std::shared_ptr<TranscriptionResult> run(const std::vector<float>& audioArray,
                                                     const DecodingOptions& decodeOptions,
                                                     const ProgressCallback& callback,
                                                     std::stop_token stopToken = {}) = 0;
};

struct StreamTranscriptionSettings {
    std::int64_t requiredSegmentsForConfirmation = 2;  // trailing segments a pass leaves unconfirmed
    float silenceThreshold = 0.3f;                     // relative energy above which there is voice
    std::int64_t compressionCheckWindow = 60;          // latest tokens watched for repetition
    bool useVAD = true;                                // skip passes over new audio without voice
};

class AudioStreamTranscriber {
public:
    struct State {
        bool isRecording = false;
        std::int64_t currentFallbacks = 0;
        std::int64_t lastBufferSize = 0;
        float lastConfirmedSegmentEndSeconds = 0;
        std::vector<float> bufferEnergy;
        std::string currentText;
        std::vector<TranscriptionSegment> confirmedSegments;
        std::vector<TranscriptionSegment> unconfirmedSegments;
        std::vector<std::string> unconfirmedText;
    };
    // Called after every assignment to the state, with the state before and after. It must
    // not start or stop the transcriber.
    using StateChangeCallback = std::function<void(const State& previous, const State& current)>;
    using Sleep = std::function<void(std::chrono::milliseconds)>;

    using Settings = StreamTranscriptionSettings;

    // `recordPermission` defaults to the audio processor's; `sleep` (for the 100 ms waits
    // between checks) to the thread's.
    AudioStreamTranscriber(std::shared_ptr<WindowLoop> transcribeTask, std::shared_ptr<AudioProcessing> audioProcessor,
                           DecodingOptions decodingOptions, Settings settings = {},
                           StateChangeCallback stateChangeCallback = {},
                           std::function<bool()> recordPermission = {}, Sleep sleep = {});
    ~AudioStreamTranscriber();
    AudioStreamTranscriber(const AudioStreamTranscriber&) = delete;
    AudioStreamTranscriber& operator=(const AudioStreamTranscriber&) = delete;

    // Starts capture on the default input and runs the loop until stopStreamTranscription().
    // Returns at once when already recording. A refused microphone, a capture that cannot
    // start and a failed pass are thrown (WhisperError microphoneUnavailable for the first),
    // with capture stopped and isRecording false.
    void startStreamTranscription();
    // Stops capture; the loop ends after its current step.
    void stopStreamTranscription();

    State state() const;

    // Stop the window (false) when the latest `compressionCheckWindow` tokens compress too
    // well, or the average log probability falls below the threshold; absent otherwise.
    static std::optional<bool> shouldStopEarly(const TranscriptionProgress& progress, const DecodingOptions& options,
                                               std::int64_t compressionCheckWindow);

private:
    struct Core;
    std::shared_ptr<Core> core_;
};

}  // namespace osmilune
