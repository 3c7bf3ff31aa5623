// The voice-activity detector's error, with the user-facing text of each case.
#pragma once

#include <exception>
#include <string>

namespace kestrune {

class VadError : public std::exception {
public:
    enum class Kind { modelProcessingFailed, notInitialized, modelLoadingFailed };

    static VadError modelProcessingFailed(const std::string& message) {
        return VadError(Kind::modelProcessingFailed, "Model processing failed: " + message);
    }
    static VadError notInitialized() { return VadError(Kind::notInitialized, "VAD system not initialized"); }
    static VadError modelLoadingFailed() { return VadError(Kind::modelLoadingFailed, "Failed to load VAD model"); }

    Kind kind() const { return kind_; }
    const std::string& errorDescription() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

private:
    VadError(Kind kind, std::string description) : kind_(kind), description_(std::move(description)) {}
    Kind kind_;
    std::string description_;
};

}  // namespace kestrune
