// Turns a short text into the English words a synthesizer speaks for it, by an SSML
// say-as "interpret-as" value: characters, cardinal, ordinal, year, digits, date, time,
// telephone, fraction. Never fails: what it cannot read comes back unchanged.
// Pure; any thread may call it.
//
//     SayAsInterpreter::interpret("12/25/2024", "date");   // December twenty-fifth twenty twenty-four
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::tts {

struct SayAsInterpreter {
    static std::string interpret(std::string_view content, std::string_view interpretAs,
                                 std::optional<std::string_view> format = std::nullopt);

    // English cardinal words: "minus", hyphenated tens, no "and", Verbalith's scale words.
    static std::string cardinalWords(std::int64_t value);
};

}  // namespace kestrune::tts
