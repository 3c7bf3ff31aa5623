#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/base/json_value.hpp"

namespace quorvane::transcription {

// One phrase as an engine recognised it, timed in seconds from the start of
// the track. Plain value, compared field by field.
struct RawSegment {
    struct Word {
        std::string text;  // as the engine gave it, leading space included
        double start = 0;
        double end = 0;
        friend bool operator==(const Word&, const Word&) = default;
    };

    double start = 0;
    double end = 0;
    std::string text;  // not trimmed
    std::optional<float> confidence;
    std::optional<std::string> language;
    std::optional<float> noSpeechProb;
    // Absent (the engine gives no word timings) differs from empty.
    std::optional<std::vector<Word>> words;

    friend bool operator==(const RawSegment&, const RawSegment&) = default;

    // Engines can hand out NaN or infinity, which no document can store: a
    // non-finite confidence or no-speech probability is dropped, and so is a
    // word with a non-finite time; a non-finite start becomes `fallbackStart`
    // and a non-finite end the start.
    void dropNonFiniteValues(double fallbackStart);

    // Keyed by field name; absent optionals are left out. Only for dumps and
    // tests: no file of the system stores raw segments.
    platform::JsonValue toJson() const;
    // Strict; throws platform::JsonError on a missing or mistyped member.
    static RawSegment fromJson(const platform::JsonValue& json);
};

}  // namespace quorvane::transcription
