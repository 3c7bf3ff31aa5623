#pragma once

#include <exception>
#include <optional>
#include <string>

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

// The error's text for logs and states, with the pipeline's generic sentence
// for an error that carries none.
std::string describe(const std::exception_ptr& error);
// Whether the error is the cancellation a stop request ends a long step with.
bool isCancellation(const std::exception_ptr& error);

}  // namespace quorvane::transcription
