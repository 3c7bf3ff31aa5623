// Every failure of the LuxTts synthesizer and its text front end, with its user-facing text.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace kestrune::tts {

class LuxTtsError : public std::exception {
public:
    enum class Kind {
        downloadFailed, modelFileNotFound, corruptedModel, tokenizerFailed, invalidPromptAudio,
        inputTooLong, degenerateDuration, inferenceFailed, notInitialized,
    };

    static LuxTtsError downloadFailed(const std::string& reason);
    static LuxTtsError modelFileNotFound(const std::string& file);
    static LuxTtsError corruptedModel(const std::string& file, const std::string& reason);
    static LuxTtsError tokenizerFailed(const std::string& reason);
    static LuxTtsError invalidPromptAudio(const std::string& reason);
    static LuxTtsError inputTooLong(const std::string& reason);
    static LuxTtsError degenerateDuration(int64_t featuresLength, int64_t tokenCount);
    static LuxTtsError inferenceFailed(const std::string& stage, const std::string& reason);
    static LuxTtsError notInitialized();

    Kind kind() const { return kind_; }
    const std::string& errorDescription() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

private:
    LuxTtsError(Kind kind, std::string description) : kind_(kind), description_(std::move(description)) {}

    Kind kind_;
    std::string description_;
};

}  // namespace kestrune::tts
