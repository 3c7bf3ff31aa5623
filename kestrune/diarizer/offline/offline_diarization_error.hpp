// The offline diarizer's own failures, with the user-facing text of each.
#pragma once

#include <string>
#include <utility>

#include "kestrune/shared/described_error.hpp"

namespace kestrune::diarizer {

enum class OfflineDiarizationErrorKind { modelNotLoaded, invalidConfiguration, invalidBatchSize, processingFailed, exportFailed, noSpeechDetected };

class OfflineDiarizationError : public DescribedError<OfflineDiarizationErrorKind> {
public:
    using Kind = OfflineDiarizationErrorKind;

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

private:
    using DescribedError::DescribedError;
};

}  // namespace kestrune::diarizer
