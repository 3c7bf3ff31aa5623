#include "kestrune/tts/chatterbox/chatterbox_error.hpp"

#include <cstdio>

#include "kestrune/tts/chatterbox/chatterbox_languages.hpp"

namespace kestrune::tts {

ChatterboxError ChatterboxError::downloadFailed(const std::string& text) {
    return {Kind::downloadFailed, "Chatterbox download failed: " + text};
}

ChatterboxError ChatterboxError::modelNotFound(const std::string& text) {
    return {Kind::modelNotFound, "Chatterbox model not found: " + text};
}

ChatterboxError ChatterboxError::malformedAsset(const std::string& text) {
    return {Kind::malformedAsset, "Chatterbox asset is malformed: " + text};
}

ChatterboxError ChatterboxError::unsupportedLanguage(const std::string& code) {
    std::string supported;
    for (const auto& c : ChatterboxConstants::supportedLanguages()) {  // std::set: ascending
        supported += (supported.empty() ? "" : ", ") + c;
    }
    return {Kind::unsupportedLanguage, "Chatterbox language '" + code +
                                           "' is not supported by the Kestrune frontend yet "
                                           "(needs language-specific text preprocessing). Supported: " +
                                           supported};
}

ChatterboxError ChatterboxError::textTooLong(int64_t tokens, int64_t budget) {
    return {Kind::textTooLong, "Text tokenizes to " + std::to_string(tokens) +
                                   " BPE tokens but the usable budget is " + std::to_string(budget) +
                                   " (the prefill window minus the voice's conditioning); split the text"};
}

ChatterboxError ChatterboxError::generationTooLong(int64_t tokens, int64_t budget) {
    char seconds[64];
    std::snprintf(seconds, sizeof seconds, "%.1f", double(budget) / 25.0);  // 25 speech tokens per second
    return {Kind::generationTooLong,
            "Generated " + std::to_string(tokens) + " speech tokens but the usable budget is " +
                std::to_string(budget) + " \u2248 " + seconds +
                " s of audio (the flow bucket minus the voice's prompt tokens); split the text "
                "or load ChatterboxNanoOutputCapacity.extended (Nano only)"};
}

ChatterboxError ChatterboxError::processingFailed(const std::string& text) {
    return {Kind::processingFailed, "Chatterbox synthesis failed: " + text};
}

}  // namespace kestrune::tts
