// Reads a PocketTTS language pack's constants_bin folder into memory, and its
// built-in voices (safetensors files holding a key-value-cache snapshot).
#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

#include "kestrune/tts/pocket_tts/assets/pocket_tts_constants_bundle.hpp"
#include "kestrune/tts/pocket_tts/assets/pocket_tts_voice_data.hpp"

namespace kestrune::tts {

namespace PocketTtsConstantsLoader {

class LoadError : public std::exception {
public:
    enum class Kind { fileNotFound, invalidSize, malformed, tokenizerLoadFailed };

    static LoadError fileNotFound(std::string text) { return {Kind::fileNotFound, std::move(text), 0, 0}; }
    static LoadError invalidSize(std::string text, int64_t expected, int64_t actual) {
        return {Kind::invalidSize, std::move(text), expected, actual};
    }
    static LoadError malformed(std::string text) { return {Kind::malformed, std::move(text), 0, 0}; }
    static LoadError tokenizerLoadFailed(std::string text) { return {Kind::tokenizerLoadFailed, std::move(text), 0, 0}; }

    Kind kind() const { return kind_; }
    const std::string& text() const { return text_; }
    int64_t expected() const { return expected_; }
    int64_t actual() const { return actual_; }
    // For logs: the case, its text and numbers.
    const char* what() const noexcept override { return description_.c_str(); }

private:
    LoadError(Kind kind, std::string text, int64_t expected, int64_t actual);

    Kind kind_;
    std::string text_;
    int64_t expected_, actual_;
    std::string description_;
};

// `directory` is the language pack's root, the folder that holds constants_bin.
// Throws LoadError; file-system read errors pass as std::filesystem::filesystem_error.
PocketTtsConstantsBundle load(const std::filesystem::path& directory);
PocketTtsVoiceData loadVoice(std::string_view voiceName, const std::filesystem::path& directory);
// The letters, numbers and "_" of a voice name: a name never leaves constants_bin.
std::string sanitizedVoiceName(std::string_view voiceName);

}  // namespace PocketTtsConstantsLoader

}  // namespace kestrune::tts
