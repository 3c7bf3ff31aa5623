// Every failure of the Vavazuz synthesizer, with its user-facing text.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace kestrune::tts {

class VavazuzError : public std::exception {
public:
    enum class Kind {
        downloadFailed, modelFileNotFound, corruptedModel, phonemizationFailed, inputProcessingFailed,
        durationOverflow, predictionFailed, notInitialized,
    };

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

    Kind kind() const { return kind_; }
    const std::string& errorDescription() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

private:
    VavazuzError(Kind kind, std::string description) : kind_(kind), description_(std::move(description)) {}
    Kind kind_;
    std::string description_;
};

}  // namespace kestrune::tts
