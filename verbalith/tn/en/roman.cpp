#include "verbalith/tn/en/roman.hpp"

#include <cstdint>

#include "verbalith/core/text.hpp"
#include "verbalith/tn/en/number_words.hpp"
#include "verbalith/tn/en/ordinal.hpp"

namespace verbalith::tn::en::roman {

namespace {

int letterValue(char c) {
    switch (c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) {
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

constexpr std::string_view keywords[] = {"part", "class", "chapter", "article", "section", "paragraph"};

bool isCapitalisedWord(std::string_view word) {
    if (word.size() < 2 || word[0] < 'A' || word[0] > 'Z') return false;
    for (const char c : word.substr(1)) {
        if (c < 'a' || c > 'z') return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> parse(std::string_view span) {
    const std::string_view trimmed = trim(span);
    const std::size_t space = trimmed.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const std::string_view word = trimmed.substr(0, space);
    const std::string_view numeral = trim(trimmed.substr(space + 1));
    if (numeral.empty()) return std::nullopt;
    // Any run of the letters counts, canonical or not; a long run cannot overflow.
    std::int64_t value = 0;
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
    const std::string lowered = lowercase(word);
    for (const std::string_view keyword : keywords) {
        if (lowered == keyword) return std::string(word) + " " + number_to_words(value);
    }
    if (numeral.size() > 1 && isCapitalisedWord(word)) return std::string(word) + " " + number_to_ordinal_words(value);
    return std::nullopt;
}

}  // namespace verbalith::tn::en::roman
