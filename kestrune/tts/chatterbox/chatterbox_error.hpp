// The one error of all Chatterbox code (tables, tokenizers, model sets, synthesizers,
// managers), with its user-facing text.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace kestrune::tts {

class ChatterboxError : public std::exception {
public:
    enum class Kind {
        downloadFailed, modelNotFound, malformedAsset, unsupportedLanguage, textTooLong, generationTooLong,
        processingFailed,
    };

    static ChatterboxError downloadFailed(const std::string& text);
    static ChatterboxError modelNotFound(const std::string& text);
    static ChatterboxError malformedAsset(const std::string& text);
    static ChatterboxError unsupportedLanguage(const std::string& code);
    static ChatterboxError textTooLong(int64_t tokens, int64_t budget);
    static ChatterboxError generationTooLong(int64_t tokens, int64_t budget);
    static ChatterboxError processingFailed(const std::string& text);

    Kind kind() const { return kind_; }
    const std::string& errorDescription() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

private:
    ChatterboxError(Kind kind, std::string description) : kind_(kind), description_(std::move(description)) {}

    Kind kind_;
    std::string description_;
};

}  // namespace kestrune::tts
