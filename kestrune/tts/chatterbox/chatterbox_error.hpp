// The one error of all Chatterbox code (tables, tokenizers, model sets, synthesizers,
// managers), with its user-facing text.
#pragma once

#include <cstdint>
#include <string>

#include "kestrune/shared/described_error.hpp"

namespace kestrune::tts {

enum class ChatterboxErrorKind {
    downloadFailed, modelNotFound, malformedAsset, unsupportedLanguage, textTooLong, generationTooLong,
    processingFailed,
};

class ChatterboxError : public DescribedError<ChatterboxErrorKind> {
public:
    using Kind = ChatterboxErrorKind;

    static ChatterboxError downloadFailed(const std::string& text);
    static ChatterboxError modelNotFound(const std::string& text);
    static ChatterboxError malformedAsset(const std::string& text);
    static ChatterboxError unsupportedLanguage(const std::string& code);
    static ChatterboxError textTooLong(int64_t tokens, int64_t budget);
    static ChatterboxError generationTooLong(int64_t tokens, int64_t budget);
    static ChatterboxError processingFailed(const std::string& text);

private:
    using DescribedError::DescribedError;
};

}  // namespace kestrune::tts
