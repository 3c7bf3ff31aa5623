// The engine's error: one case per failing step, each carrying the user-facing message.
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

    static WhisperError loadAudioFailed(const std::string& message) { return {Kind::loadAudioFailed, message}; }
    static WhisperError audioProcessingFailed(const std::string& message) {
        return {Kind::audioProcessingFailed, message};
    }
    static WhisperError microphoneUnavailable(const std::string& message) {
        return {Kind::microphoneUnavailable, message};
    }

    Kind kind() const { return kind_; }
    std::string message() const { return what(); }

private:
    Kind kind_;
};

}  // namespace osmilune
