// Every failure of the LuxTts synthesizer and its text front end, with its user-facing text.
#pragma once

#include <cstdint>
#include <string>

#include "kestrune/shared/described_error.hpp"

namespace kestrune::tts {

enum class LuxTtsErrorKind {
    downloadFailed, modelFileNotFound, corruptedModel, tokenizerFailed, invalidPromptAudio,
    inputTooLong, degenerateDuration, inferenceFailed, notInitialized,
};

class LuxTtsError : public DescribedError<LuxTtsErrorKind> {
public:
    using Kind = LuxTtsErrorKind;

    static LuxTtsError downloadFailed(const std::string& reason);
    static LuxTtsError modelFileNotFound(const std::string& file);
    static LuxTtsError corruptedModel(const std::string& file, const std::string& reason);
    static LuxTtsError tokenizerFailed(const std::string& reason);
    static LuxTtsError invalidPromptAudio(const std::string& reason);
    static LuxTtsError inputTooLong(const std::string& reason);
    static LuxTtsError degenerateDuration(int64_t featuresLength, int64_t tokenCount);
    static LuxTtsError inferenceFailed(const std::string& stage, const std::string& reason);
    static LuxTtsError notInitialized();

private:
    using DescribedError::DescribedError;
};

}  // namespace kestrune::tts
