#include "kestrune/tts/supertonic3/supertonic3_error.hpp"

#include "kestrune/tts/supertonic3/supertonic3_constants.hpp"

namespace kestrune::tts {

std::string bracketedList(const std::vector<int64_t>& values) {
    std::string out = "[";
    for (size_t k = 0; k < values.size(); ++k) {
        if (k > 0) out += ", ";
        out += std::to_string(values[k]);
    }
    return out + "]";
}

Supertonic3Error Supertonic3Error::modelFileNotFound(const std::string& file) {
    return {Kind::modelFileNotFound, "Supertonic3 model file not found: " + file};
}

Supertonic3Error Supertonic3Error::corruptedModel(const std::string& file, const std::string& underlying) {
    return {Kind::corruptedModel, "Supertonic3 model appears corrupted: " + file + " (" + underlying + ")"};
}

Supertonic3Error Supertonic3Error::downloadFailed(const std::string& reason) {
    return {Kind::downloadFailed, "Supertonic3 download failed: " + reason};
}

Supertonic3Error Supertonic3Error::unsupportedLanguage(const std::string& language) {
    std::string available;
    for (auto code : Supertonic3Constants::availableLanguages) {
        if (!available.empty()) available += ", ";
        available += code;
    }
    return {Kind::unsupportedLanguage, "Supertonic3 unsupported language '" + language + "'. Available: " + available};
}

Supertonic3Error Supertonic3Error::voiceStyleLoadFailed(const std::string& path, const std::string& underlying) {
    return {Kind::voiceStyleLoadFailed, "Supertonic3 voice style load failed at " + path + ": " + underlying};
}

Supertonic3Error Supertonic3Error::voiceStyleShapeMismatch(const std::string& component, const std::vector<int64_t>& expected,
                                                           const std::vector<int64_t>& got) {
    return {Kind::voiceStyleShapeMismatch, "Supertonic3 voice style " + component + " shape mismatch: expected " +
                                               bracketedList(expected) + ", got " + bracketedList(got)};
}

Supertonic3Error Supertonic3Error::unicodeIndexerLoadFailed(const std::string& reason) {
    return {Kind::unicodeIndexerLoadFailed, "Supertonic3 unicode_indexer.json load failed: " + reason};
}

Supertonic3Error Supertonic3Error::configLoadFailed(const std::string& reason) {
    return {Kind::configLoadFailed, "Supertonic3 tts.json load failed: " + reason};
}

Supertonic3Error Supertonic3Error::textTooLong(int64_t charCount, int64_t maxLength) {
    return {Kind::textTooLong, "Supertonic3 input chunk has " + std::to_string(charCount) + " chars; max chunk length is " +
                                   std::to_string(maxLength) + "."};
}

Supertonic3Error Supertonic3Error::inferenceFailed(const std::string& stage, const std::string& underlying) {
    return {Kind::inferenceFailed, "Supertonic3 " + stage + " inference failed: " + underlying};
}

Supertonic3Error Supertonic3Error::invalidTensorShape(const std::string& stage, const std::string& expected,
                                                      const std::string& got) {
    return {Kind::invalidTensorShape, "Supertonic3 " + stage + " tensor shape mismatch: expected " + expected + ", got " + got};
}

Supertonic3Error Supertonic3Error::notInitialized() {
    return {Kind::notInitialized, "Supertonic3 manager has not been initialized. Call initialize() first."};
}

Supertonic3Error Supertonic3Error::emptyText() {
    return {Kind::emptyText, "Supertonic3 received empty text after normalization."};
}

Supertonic3Error Supertonic3Error::invalidParameter(const std::string& fault) {
    return {Kind::invalidParameter, "Supertonic3 invalid parameter: " + fault};
}

}  // namespace kestrune::tts
