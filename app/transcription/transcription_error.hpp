#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::transcription {

// The user-facing error of the transcription pipeline. Callers show
// errorDescription unchanged; what() returns it (or a generic sentence when
// there is none, so a log line is never empty).
class TranscriptionError : public std::exception {
public:
    explicit TranscriptionError(std::optional<std::string> errorDescription)
        : errorDescription(std::move(errorDescription)) {}

    std::optional<std::string> errorDescription;

    const char* what() const noexcept override {
        return errorDescription ? errorDescription->c_str() : "The operation couldn't be completed.";
    }
};

// Speech of one track that an engine could not transcribe: where it lies, in
// seconds from the track's start, in time order. Its description names the
// times in the words of the transcript view ("The speech from 0:12 to 0:42
// couldn't be transcribed."); the engine's own error belongs in the log.
class UntranscribedSpeechError : public TranscriptionError {
public:
    struct Range {
        double start = 0;
        double end = 0;
    };
    explicit UntranscribedSpeechError(std::vector<Range> ranges);

    // "from 0:12 to 0:42 and from 1:05:00 to 1:05:30": clock times, hours from the first hour on.
    std::string placesText() const;
    // The description with the track named: "Your speech from …", "The other side's speech from …".
    std::string describeFor(std::string_view whose) const;

    std::vector<Range> ranges;
};

// The error's text for logs and states, with the pipeline's generic sentence
// for an error that carries none.
std::string describe(const std::exception_ptr& error);
// Whether the error is the cancellation a stop request ends a long step with.
bool isCancellation(const std::exception_ptr& error);

}  // namespace quorvane::transcription
