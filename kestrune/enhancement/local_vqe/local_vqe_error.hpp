// The speech enhancer's error, with the user-facing text of each case.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace kestrune {

class LocalVqeError : public std::exception {
public:
    enum class Kind { modelLoadingFailed, lengthMismatch, modelProcessingFailed, notInitialized };

    static LocalVqeError modelLoadingFailed(const std::string& message) {
        return LocalVqeError(Kind::modelLoadingFailed, "Failed to load LocalVQE model: " + message);
    }
    static LocalVqeError lengthMismatch(std::int64_t mic, std::int64_t reference) {
        return LocalVqeError(Kind::lengthMismatch, "LocalVQE mic (" + std::to_string(mic) + ") and reference (" +
                                                       std::to_string(reference) + ") sample counts differ");
    }
    static LocalVqeError modelProcessingFailed(const std::string& message) {
        return LocalVqeError(Kind::modelProcessingFailed, "LocalVQE processing failed: " + message);
    }
    static LocalVqeError notInitialized() { return LocalVqeError(Kind::notInitialized, "LocalVQE not initialized"); }

    Kind kind() const { return kind_; }
    const std::string& errorDescription() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

private:
    LocalVqeError(Kind kind, std::string description) : kind_(kind), description_(std::move(description)) {}
    Kind kind_;
    std::string description_;
};

}  // namespace kestrune
