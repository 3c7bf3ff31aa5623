#include "verbalith/tn/shared/roman_numerals.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/utf8.hpp"
#include "verbalith/core/text.hpp"

namespace verbalith::tn {

namespace {

int letterValue(char c) {
    switch (c) {
    case 'I': return 1;
    case 'V': return 5;
    case 'X': return 10;
    case 'L': return 50;
    case 'C': return 100;
    case 'D': return 500;
    case 'M': return 1000;
    default: return 0;
    }
}

// A capital, then lower-case letters only ("Faust", "Müller").
bool isCapitalisedWord(std::string_view word) {
    bool first = true;
    for (std::size_t at = 0; at < word.size();) {
        const char32_t c = platform::unicode::decodeNext(word, at);
        const bool ok = first ? platform::unicode::isUppercaseLetter(c)
                              : platform::unicode::generalCategory(c) == platform::unicode::GeneralCategory::Ll;
        if (!ok) return false;
        first = false;
    }
    return !first && word.size() >= 2;
}

}  // namespace

std::optional<std::string> read_numeral_after(std::string_view word, std::string_view numeral, const RomanReading& reading) {
    const std::optional<int> value = roman_value(numeral);
    if (!value) return std::nullopt;
    const std::string lowered = lowercase(word);
    if (std::find(reading.numberingWords.begin(), reading.numberingWords.end(), lowered) != reading.numberingWords.end()) {
        return reading.cardinal(*value);
    }
    if (std::find(reading.regnalNames.begin(), reading.regnalNames.end(), word) != reading.regnalNames.end()) {
        return reading.regnal(*value);
    }
    if (numeral.size() < 2 || numeral.find_first_of("LCDM") != std::string_view::npos || !isCapitalisedWord(word)) {
        return std::nullopt;
    }
    return reading.cardinal(*value);
}

std::string roman_numeral(int value) {
    static constexpr std::array<std::pair<int, std::string_view>, 13> parts = {{
        {1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
        {40, "XL"}, {10, "X"}, {9, "IX"}, {5, "V"}, {4, "IV"}, {1, "I"}}};
    std::string out;
    for (const auto& [amount, letters] : parts) {
        while (value >= amount) {
            out += letters;
            value -= amount;
        }
    }
    return out;
}

std::optional<std::string> usual_roman_numeral(Int128 value) {
    if (value < 1 || value > 3999) return std::nullopt;
    return roman_numeral(static_cast<int>(value));
}

std::optional<int> roman_value(std::string_view numeral, bool usualFormOnly) {
    if (numeral.empty() || numeral.size() > 15) return std::nullopt;
    int value = 0;
    int largest = 0;
    for (auto it = numeral.rbegin(); it != numeral.rend(); ++it) {
        const int letter = letterValue(*it);
        if (letter == 0) return std::nullopt;
        if (letter < largest) {
            value -= letter;
        } else {
            value += letter;
            largest = letter;
        }
    }
    if (value <= 0 || (usualFormOnly && (value >= 4000 || roman_numeral(value) != numeral))) return std::nullopt;
    return value;
}

}  // namespace verbalith::tn
