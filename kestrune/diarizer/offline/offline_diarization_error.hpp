#pragma once

#include <exception>

namespace kestrune::diarizer {

class OfflineDiarizationError : public std::exception {
public:
    enum class Kind { noSpeechDetected };

    static OfflineDiarizationError noSpeechDetected() { return OfflineDiarizationError(Kind::noSpeechDetected); }

    Kind kind() const { return kind_; }
    const char* what() const noexcept override { return "No speech detected in the audio."; }

private:
    explicit OfflineDiarizationError(Kind kind) : kind_(kind) {}
    Kind kind_;
};

}  // namespace kestrune::diarizer
