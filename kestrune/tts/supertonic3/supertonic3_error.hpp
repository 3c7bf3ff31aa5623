// Every failure of the Supertonic3 synthesizer, with its user-facing text.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace kestrune::tts {

class Supertonic3Error : public std::exception {
public:
    enum class Kind {
        modelFileNotFound, corruptedModel, downloadFailed, unsupportedLanguage, voiceStyleLoadFailed,
        voiceStyleShapeMismatch, unicodeIndexerLoadFailed, configLoadFailed, textTooLong, inferenceFailed,
        invalidTensorShape, notInitialized, emptyText, invalidParameter,
    };

    static Supertonic3Error modelFileNotFound(const std::string& file);
    static Supertonic3Error corruptedModel(const std::string& file, const std::string& underlying);
    static Supertonic3Error downloadFailed(const std::string& reason);
    static Supertonic3Error unsupportedLanguage(const std::string& language);
    static Supertonic3Error voiceStyleLoadFailed(const std::string& path, const std::string& underlying);
    static Supertonic3Error voiceStyleShapeMismatch(const std::string& component, const std::vector<int64_t>& expected,
                                                    const std::vector<int64_t>& got);
    static Supertonic3Error unicodeIndexerLoadFailed(const std::string& reason);
    static Supertonic3Error configLoadFailed(const std::string& reason);
    static Supertonic3Error textTooLong(int64_t charCount, int64_t maxLength);
    static Supertonic3Error inferenceFailed(const std::string& stage, const std::string& underlying);
    static Supertonic3Error invalidTensorShape(const std::string& stage, const std::string& expected, const std::string& got);
    static Supertonic3Error notInitialized();
    static Supertonic3Error emptyText();
    // A caller's value outside what the models take: `fault` names the parameter and the value.
    static Supertonic3Error invalidParameter(const std::string& fault);

    Kind kind() const { return kind_; }
    const std::string& errorDescription() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

private:
    Supertonic3Error(Kind kind, std::string description) : kind_(kind), description_(std::move(description)) {}

    Kind kind_;
    std::string description_;
};

// "[1, 50, 256]"
std::string bracketedList(const std::vector<int64_t>& values);

}  // namespace kestrune::tts
