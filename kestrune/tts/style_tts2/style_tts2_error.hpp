// Every failure of the StyleTTS2 engine, with its user-facing text.
//
//   throw StyleTTS2Error::noBucketAvailable(300);   // "No StyleTTS2 token-axis bucket fits 300 tokens (max bucket = 256)."
#pragma once

#include <string>
#include <utility>

#include "kestrune/shared/described_error.hpp"
#include "kestrune/tts/style_tts2/style_tts2_constants.hpp"

namespace kestrune::tts {

enum class StyleTTS2ErrorKind {
    modelFileNotFound, corruptedModel, downloadFailed, unsupportedReferenceAudio, textTooLong,
    noBucketAvailable, phonemizationFailed, inferenceFailed, invalidTensorShape, notInitialized, invalidParameter,
};

class StyleTTS2Error : public DescribedError<StyleTTS2ErrorKind> {
public:
    using Kind = StyleTTS2ErrorKind;

    static StyleTTS2Error modelFileNotFound(const std::string& name) {
        return {Kind::modelFileNotFound, "StyleTTS2 model file not found: " + name};
    }
    static StyleTTS2Error corruptedModel(const std::string& name, const std::string& underlying) {
        return {Kind::corruptedModel, "StyleTTS2 model appears corrupted: " + name + " (" + underlying + ")"};
    }
    static StyleTTS2Error downloadFailed(const std::string& detail) {
        return {Kind::downloadFailed, "StyleTTS2 download failed: " + detail};
    }
    static StyleTTS2Error unsupportedReferenceAudio(const std::string& detail) {
        return {Kind::unsupportedReferenceAudio, "StyleTTS2 reference audio could not be loaded: " + detail};
    }
    static StyleTTS2Error textTooLong(int tokenCount, int maxLength) {
        return {Kind::textTooLong, "Text produced " + std::to_string(tokenCount) + " tokens; StyleTTS2 max bucket holds " +
                                       std::to_string(maxLength) + "."};
    }
    static StyleTTS2Error noBucketAvailable(int tokenCount) {
        return {Kind::noBucketAvailable, "No StyleTTS2 token-axis bucket fits " + std::to_string(tokenCount) +
                                             " tokens (max bucket = " +
                                             std::to_string(StyleTTS2Constants::bucketTokenSizes.back()) + ")."};
    }
    static StyleTTS2Error phonemizationFailed(const std::string& detail) {
        return {Kind::phonemizationFailed, "StyleTTS2 phonemization failed: " + detail};
    }
    static StyleTTS2Error inferenceFailed(const std::string& stage, const std::string& underlying) {
        return {Kind::inferenceFailed, "StyleTTS2 " + stage + " inference failed: " + underlying};
    }
    static StyleTTS2Error invalidTensorShape(const std::string& stage, const std::string& expected,
                                             const std::string& got) {
        return {Kind::invalidTensorShape,
                "StyleTTS2 " + stage + " tensor shape mismatch: expected " + expected + ", got " + got};
    }
    static StyleTTS2Error notInitialized() {
        return {Kind::notInitialized, "StyleTTS2 manager has not been initialized. Call initialize() first."};
    }

    // A caller's value outside what the models take: `fault` names the parameter and the value.
    static StyleTTS2Error invalidParameter(const std::string& fault) {
        return {Kind::invalidParameter, "StyleTTS2 invalid parameter: " + fault};
    }

private:
    using DescribedError::DescribedError;
};

}  // namespace kestrune::tts
