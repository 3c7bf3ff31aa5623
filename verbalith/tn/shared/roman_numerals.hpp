// Roman numerals in capitals, read and written one way for every language's readers.
//
// Pure; any thread.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "verbalith/core/integer_text.hpp"

namespace verbalith::tn {

// The value of a numeral in capital letters, or none. `usualFormOnly` asks for the form
// that writes its value (XIV, not XIIII; at most 3999); without it any run of the
// letters counts, each smaller letter before a larger one taken off ("IIII" is 4).
std::optional<int> roman_value(std::string_view numeral, bool usualFormOnly = true);

// The usual form of 1 to 3999 ("XIV").
std::string roman_numeral(int value);

// The same for any value a number reader gives: nothing outside 1 to 3999, where
// numerals have no usual form.
std::optional<std::string> usual_roman_numeral(Int128 value);

// How a language says a numeral after a word.
struct RomanReading {
    std::span<const std::string_view> regnalNames;     // as written: "Friedrich", "Louis"
    std::span<const std::string_view> numberingWords;  // in lower case: "kapitel", "tome"
    std::string (*regnal)(int value);                  // "der zweite", "quatorze"
    std::string (*cardinal)(int value);                // "vier", "quatre"
};

// The spoken numeral after `word`, or none: after a word that numbers things its
// cardinal, after a regnal name its regnal form, after another capitalised word the
// cardinal of a numeral of two letters or more without L, C, D or M ("Faust II",
// "Rocky IV"; "Mit CD", "Plan B" are letters). Usual forms only.
std::optional<std::string> read_numeral_after(std::string_view word, std::string_view numeral, const RomanReading& reading);

}  // namespace verbalith::tn
