// Every failure of the Supertonic3 synthesizer, with its user-facing text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kestrune/shared/described_error.hpp"

namespace kestrune::tts {

enum class Supertonic3ErrorKind {
    modelFileNotFound, corruptedModel, downloadFailed, unsupportedLanguage, voiceStyleLoadFailed,
    voiceStyleShapeMismatch, unicodeIndexerLoadFailed, configLoadFailed, textTooLong, inferenceFailed,
    invalidTensorShape, notInitialized, emptyText, invalidParameter,
};

class Supertonic3Error : public DescribedError<Supertonic3ErrorKind> {
public:
    using Kind = Supertonic3ErrorKind;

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

private:
    using DescribedError::DescribedError;
};

// "[1, 50, 256]"
std::string bracketedList(const std::vector<int64_t>& values);

}  // namespace kestrune::tts
