#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/preferences.hpp"

namespace quorvane::transcription {

// The languages of Whisper transcription: the ones the engine knows, the ones
// the user enabled, and the one chosen for the next job. Reads preferences
// only; safe on any thread.
struct WhisperLanguage {
    struct Entry {
        std::string code;  // "en"
        std::string name;  // "English"
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    static constexpr std::string_view languageKey = "QVNWhisperLanguage";
    static constexpr std::string_view enabledKey = "QVNTranscriptionLanguages";

    // Every language of the engine, by English display name (code-point order).
    static const std::vector<Entry>& all();
    // The known codes of a comma-separated preference value, in order,
    // duplicates kept, pieces not trimmed; "en" alone when none is known.
    static std::vector<std::string> enabled(std::string_view value);
    // The language of the next Whisper job; none means automatic detection
    // ("auto" with two or more enabled languages).
    static std::optional<std::string> current(const platform::Preferences& preferences);
    // The same from the two preference values: a chosen code that is not
    // enabled gives the first enabled one.
    static std::optional<std::string> current(std::string_view chosen, std::string_view enabledValue);
};

}  // namespace quorvane::transcription
