// The voice-activity detector's error, with the user-facing text of each case.
#pragma once

#include <string>

#include "kestrune/shared/described_error.hpp"

namespace kestrune {

enum class VadErrorKind { modelProcessingFailed, notInitialized, modelLoadingFailed };

class VadError : public DescribedError<VadErrorKind> {
public:
    using Kind = VadErrorKind;

    static VadError modelProcessingFailed(const std::string& message) {
        return VadError(Kind::modelProcessingFailed, "Model processing failed: " + message);
    }
    static VadError notInitialized() { return VadError(Kind::notInitialized, "VAD system not initialized"); }
    static VadError modelLoadingFailed() { return VadError(Kind::modelLoadingFailed, "Failed to load VAD model"); }

private:
    using DescribedError::DescribedError;
};

}  // namespace kestrune
