// Every failure of the Vavazuz synthesizer, with its user-facing text.
#pragma once

#include <string>
#include <utility>

#include "kestrune/shared/described_error.hpp"

namespace kestrune::tts {

enum class VavazuzErrorKind {
    downloadFailed, modelFileNotFound, corruptedModel, phonemizationFailed, inputProcessingFailed,
    durationOverflow, predictionFailed, notInitialized,
};

class VavazuzError : public DescribedError<VavazuzErrorKind> {
public:
    using Kind = VavazuzErrorKind;

    static VavazuzError downloadFailed(const std::string& detail) {
        return {Kind::downloadFailed, "Vavazuz model download failed: " + detail};
    }
    static VavazuzError modelFileNotFound(const std::string& fileName) {
        return {Kind::modelFileNotFound, "Vavazuz model file not found: " + fileName};
    }
    static VavazuzError corruptedModel(const std::string& fileName, const std::string& detail) {
        return {Kind::corruptedModel, "Vavazuz model " + fileName + " failed to load: " + detail};
    }
    static VavazuzError phonemizationFailed(const std::string& detail) {
        return {Kind::phonemizationFailed, "Vavazuz phonemization failed: " + detail};
    }
    static VavazuzError inputProcessingFailed(const std::string& detail) {
        return {Kind::inputProcessingFailed, "Vavazuz input processing failed: " + detail};
    }
    static VavazuzError durationOverflow(long long frames, int largestBucket) {
        return {Kind::durationOverflow, "Predicted duration " + std::to_string(frames) +
                                            " frames exceeds the largest bucket (" + std::to_string(largestBucket) +
                                            "); shorten the input chunk."};
    }
    static VavazuzError predictionFailed(const std::string& detail) {
        return {Kind::predictionFailed, "Vavazuz CoreML prediction failed: " + detail};
    }
    static VavazuzError notInitialized() {
        return {Kind::notInitialized, "Vavazuz backend is not initialized; call initialize() first."};
    }

private:
    using DescribedError::DescribedError;
};

}  // namespace kestrune::tts
