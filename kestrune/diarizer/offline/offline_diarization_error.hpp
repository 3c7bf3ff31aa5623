// The offline diarizer's own failures, with the user-facing text of each.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace kestrune::diarizer {

class OfflineDiarizationError : public std::exception {
public:
    enum class Kind { modelNotLoaded, invalidConfiguration, invalidBatchSize, processingFailed, exportFailed, noSpeechDetected };

    static OfflineDiarizationError modelNotLoaded(const std::string& what) {
        return {Kind::modelNotLoaded, "Model not loaded: " + what};
    }
    static OfflineDiarizationError invalidConfiguration(const std::string& problem) {
        return {Kind::invalidConfiguration, "Invalid configuration: " + problem};
    }
    static OfflineDiarizationError invalidBatchSize(const std::string& problem) {
        return {Kind::invalidBatchSize, "Invalid batch size: " + problem};
    }
    static OfflineDiarizationError processingFailed(const std::string& problem) {
        return {Kind::processingFailed, "Processing failed: " + problem};
    }
    static OfflineDiarizationError exportFailed(const std::string& problem) {
        return {Kind::exportFailed, "Failed to export data: " + problem};
    }
    static OfflineDiarizationError noSpeechDetected() { return {Kind::noSpeechDetected, "No speech detected in audio"}; }

    Kind kind() const { return kind_; }
    const std::string& errorDescription() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

private:
    OfflineDiarizationError(Kind kind, std::string description) : kind_(kind), description_(std::move(description)) {}
    Kind kind_;
    std::string description_;
};

}  // namespace kestrune::diarizer
