// The error of the end-to-end diarizer, with the user-facing text of each case.
#pragma once

#include <string>

#include "kestrune/shared/described_error.hpp"

namespace kestrune {

enum class SortformerErrorKind {
    modelLoadFailed,
    preprocessorFailed,
    inferenceFailed,
    invalidState,
    configurationError,
    insufficientChunkLength,
    insufficientPredsLength,
    notInitialized,
    invalidAudioData,
};

class SortformerError : public DescribedError<SortformerErrorKind> {
public:
    using Kind = SortformerErrorKind;

    static SortformerError modelLoadFailed(const std::string& message) {
        return {Kind::modelLoadFailed, "Failed to load Sortformer model: " + message};
    }
    static SortformerError preprocessorFailed(const std::string& message) {
        return {Kind::preprocessorFailed, "Preprocessor failed: " + message};
    }
    static SortformerError inferenceFailed(const std::string& message) {
        return {Kind::inferenceFailed, "Inference failed: " + message};
    }
    static SortformerError invalidState(const std::string& message) {
        return {Kind::invalidState, "Invalid state: " + message};
    }
    static SortformerError configurationError(const std::string& message) {
        return {Kind::configurationError, "Configuration error: " + message};
    }
    static SortformerError insufficientChunkLength(const std::string& message) {
        return {Kind::insufficientChunkLength, "Insufficient chunk length: " + message};
    }
    static SortformerError insufficientPredsLength(const std::string& message) {
        return {Kind::insufficientPredsLength, "Insufficient preds length: " + message};
    }
    static SortformerError notInitialized() {
        return {Kind::notInitialized, "Sortformer diarizer not initialized. Call initialize() first."};
    }
    static SortformerError invalidAudioData() { return {Kind::invalidAudioData, "Invalid audio data provided."}; }

private:
    using DescribedError::DescribedError;
};

}  // namespace kestrune
