#include "verbalith/tn/shared/roman_numerals.hpp"

#include <array>
#include <utility>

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

}  // namespace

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
