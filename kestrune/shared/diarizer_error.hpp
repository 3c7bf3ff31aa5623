// The diarizers' error, with the user-facing text of each case.
#pragma once

#include <exception>
#include <string>

namespace kestrune {

class DiarizerError : public std::exception {
public:
    enum class Kind {
        processingFailed,
        notInitialized,
        modelDownloadFailed,
        modelCompilationFailed,
        embeddingExtractionFailed,
        invalidAudioData,
        memoryAllocationFailed,
        invalidArrayBounds,
    };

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

    Kind kind() const { return kind_; }
    const std::string& errorDescription() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

private:
    DiarizerError(Kind kind, std::string description) : kind_(kind), description_(std::move(description)) {}
    Kind kind_;
    std::string description_;
};

}  // namespace kestrune
