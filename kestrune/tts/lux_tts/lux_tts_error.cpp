#include "kestrune/tts/lux_tts/lux_tts_error.hpp"

namespace kestrune::tts {

LuxTtsError LuxTtsError::downloadFailed(const std::string& reason) {
    return {Kind::downloadFailed, "LuxTTS model download failed: " + reason};
}

LuxTtsError LuxTtsError::modelFileNotFound(const std::string& file) {
    return {Kind::modelFileNotFound, "LuxTTS model file not found: " + file};
}

LuxTtsError LuxTtsError::corruptedModel(const std::string& file, const std::string& reason) {
    return {Kind::corruptedModel, "LuxTTS model " + file + " failed to load: " + reason};
}

LuxTtsError LuxTtsError::tokenizerFailed(const std::string& reason) {
    return {Kind::tokenizerFailed, "LuxTTS tokenizer failure: " + reason};
}

LuxTtsError LuxTtsError::invalidPromptAudio(const std::string& reason) {
    return {Kind::invalidPromptAudio, "LuxTTS prompt audio invalid: " + reason};
}

LuxTtsError LuxTtsError::inputTooLong(const std::string& reason) {
    return {Kind::inputTooLong, "LuxTTS input exceeds the fixed CoreML shape bucket: " + reason};
}

LuxTtsError LuxTtsError::degenerateDuration(int64_t featuresLength, int64_t tokenCount) {
    std::string description = "LuxTTS duration estimate is degenerate: features length ";
    description += std::to_string(featuresLength);
    description += " < token count ";
    description += std::to_string(tokenCount);
    description += " yields < 1 frame per token, which would collapse every frame onto the pad slot"
                   " (prompt too short or too many tokens)";
    return {Kind::degenerateDuration, std::move(description)};
}

LuxTtsError LuxTtsError::inferenceFailed(const std::string& stage, const std::string& reason) {
    return {Kind::inferenceFailed, "LuxTTS inference failed at " + stage + ": " + reason};
}

LuxTtsError LuxTtsError::notInitialized() {
    return {Kind::notInitialized, "LuxTTS is not initialized. Call initialize() first."};
}

}  // namespace kestrune::tts
