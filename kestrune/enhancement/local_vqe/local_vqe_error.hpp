// The speech enhancer's error, with the user-facing text of each case.
#pragma once

#include <cstdint>
#include <string>

#include "kestrune/shared/described_error.hpp"

namespace kestrune {

enum class LocalVqeErrorKind { modelLoadingFailed, lengthMismatch, modelProcessingFailed, notInitialized };

class LocalVqeError : public DescribedError<LocalVqeErrorKind> {
public:
    using Kind = LocalVqeErrorKind;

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

private:
    using DescribedError::DescribedError;
};

}  // namespace kestrune
