// The diarizers' error, with the user-facing text of each case.
#pragma once

#include <string>

#include "kestrune/shared/described_error.hpp"

namespace kestrune {

enum class DiarizerErrorKind {
    processingFailed,
    notInitialized,
    modelDownloadFailed,
    modelCompilationFailed,
    embeddingExtractionFailed,
    invalidAudioData,
    memoryAllocationFailed,
    invalidArrayBounds,
};

class DiarizerError : public DescribedError<DiarizerErrorKind> {
public:
    using Kind = DiarizerErrorKind;

    static DiarizerError processingFailed(const std::string& message) {
        return DiarizerError(Kind::processingFailed, "Processing failed: " + message);
    }
    static DiarizerError notInitialized() {
        return DiarizerError(Kind::notInitialized, "Diarization system not initialized. Call initialize() first.");
    }
    static DiarizerError modelDownloadFailed() {
        return DiarizerError(Kind::modelDownloadFailed, "Failed to download required models.");
    }
    static DiarizerError modelCompilationFailed() {
        return DiarizerError(Kind::modelCompilationFailed, "Failed to compile CoreML models.");
    }
    static DiarizerError embeddingExtractionFailed() {
        return DiarizerError(Kind::embeddingExtractionFailed, "Failed to extract speaker embedding from audio.");
    }
    static DiarizerError invalidAudioData() {
        return DiarizerError(Kind::invalidAudioData, "Invalid audio data provided.");
    }
    static DiarizerError memoryAllocationFailed() {
        return DiarizerError(Kind::memoryAllocationFailed, "Failed to allocate ANE-aligned memory.");
    }
    static DiarizerError invalidArrayBounds() {
        return DiarizerError(Kind::invalidArrayBounds, "Array bounds exceeded for zero-copy view.");
    }

private:
    using DescribedError::DescribedError;
};

}  // namespace kestrune
