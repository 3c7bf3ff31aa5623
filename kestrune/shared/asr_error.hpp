// The speech recognizers' shared error, with the user-facing text of each case. The diarizer's
// VBx clustering uses it too, for sizes that its BLAS calls cannot take.
#pragma once

#include <exception>
#include <filesystem>
#include <string>
#include <utility>

#include "kestrune/shared/described_error.hpp"

namespace kestrune {

enum class ASRErrorKind {
    processingFailed,
    unsupportedPlatform,
    streamingConversionFailed,
    fileAccessFailed,
    encoderInstantiationFailed,
    notInitialized,
    invalidAudioData,
    modelLoadFailed,
    modelCompilationFailed,
};

class ASRError : public DescribedError<ASRErrorKind> {
public:
    using Kind = ASRErrorKind;

    static ASRError processingFailed(const std::string& message) {
        return ASRError(Kind::processingFailed, "ASR processing failed: " + message);
    }
    static ASRError unsupportedPlatform(const std::string& message) {
        return ASRError(Kind::unsupportedPlatform, message);
    }
    static ASRError streamingConversionFailed(const std::exception& underlying) {
        return ASRError(Kind::streamingConversionFailed,
                        std::string("Streaming audio conversion failed: ") + underlying.what());
    }
    static ASRError fileAccessFailed(const std::filesystem::path& file, const std::exception& underlying) {
        return ASRError(Kind::fileAccessFailed,
                        "Failed to access audio file at " + file.string() + ": " + underlying.what());
    }
    static ASRError encoderInstantiationFailed(const std::string& message) {
        return ASRError(Kind::encoderInstantiationFailed, "Encoder ANE program failed to instantiate: " + message);
    }
    static ASRError notInitialized() {
        return ASRError(Kind::notInitialized, "AsrManager not initialized. Call initialize() first.");
    }
    static ASRError invalidAudioData() {
        return ASRError(Kind::invalidAudioData, "Invalid audio data provided. Must be at least 300ms of 16kHz audio.");
    }
    static ASRError modelLoadFailed() { return ASRError(Kind::modelLoadFailed, "Failed to load Parakeet CoreML models."); }
    static ASRError modelCompilationFailed() {
        return ASRError(Kind::modelCompilationFailed, "CoreML model compilation failed after recovery attempts.");
    }

private:
    using DescribedError::DescribedError;
};

}  // namespace kestrune
