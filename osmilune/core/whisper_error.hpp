// The engine's error: one case per failing step, each carrying the user-facing message.
//
//   throw WhisperError::transcriptionFailed("Audio samples are nil");
//
// `what()` is the message as raised; `errorDescription()` is the same text and also writes
// it to the engine's error log on every call, for callers that show the error.
#pragma once

#include <stdexcept>
#include <string>

namespace osmilune {

class WhisperError : public std::runtime_error {
public:
    enum class Kind {
        tokenizerUnavailable,
        modelsUnavailable,
        audioProcessingFailed,
        decodingLogitsFailed,
        segmentingFailed,
        loadAudioFailed,
        prepareDecoderInputsFailed,
        transcriptionFailed,
        decodingFailed,
        microphoneUnavailable,
        initializationError,
    };

    WhisperError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}

    static WhisperError tokenizerUnavailable(const std::string& message) { return {Kind::tokenizerUnavailable, message}; }
    static WhisperError modelsUnavailable(const std::string& message) { return {Kind::modelsUnavailable, message}; }
    static WhisperError audioProcessingFailed(const std::string& message) {
        return {Kind::audioProcessingFailed, message};
    }
    static WhisperError decodingLogitsFailed(const std::string& message) { return {Kind::decodingLogitsFailed, message}; }
    static WhisperError segmentingFailed(const std::string& message) { return {Kind::segmentingFailed, message}; }
    static WhisperError loadAudioFailed(const std::string& message) { return {Kind::loadAudioFailed, message}; }
    static WhisperError prepareDecoderInputsFailed(const std::string& message) {
        return {Kind::prepareDecoderInputsFailed, message};
    }
    static WhisperError transcriptionFailed(const std::string& message) { return {Kind::transcriptionFailed, message}; }
    static WhisperError decodingFailed(const std::string& message) { return {Kind::decodingFailed, message}; }
    static WhisperError microphoneUnavailable(const std::string& message) {
        return {Kind::microphoneUnavailable, message};
    }
    static WhisperError initializationError(const std::string& message) { return {Kind::initializationError, message}; }

    Kind kind() const { return kind_; }
    std::string message() const { return what(); }

    // The message, unchanged (empty when raised empty); logged at error level on every call.
    std::string errorDescription() const;

    // Same kind and same message.
    friend bool operator==(const WhisperError& a, const WhisperError& b) {
        return a.kind_ == b.kind_ && std::string(a.what()) == b.what();
    }

private:
    Kind kind_;
};

}  // namespace osmilune
