#include "verbalith/itn/de/telephone.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

#include "verbalith/core/text.hpp"
#include "verbalith/core/words.hpp"
#include "verbalith/itn/de/cardinal.hpp"

namespace verbalith::itn::de::telephone {

namespace {

constexpr std::pair<std::string_view, char> digitWords[] = {
    {"null", '0'}, {"ein", '1'},  {"eins", '1'},   {"eine", '1'},   {"zwei", '2'}, {"drei", '3'},
    {"vier", '4'}, {"f\xC3\xBCnf", '5'}, {"sechs", '6'}, {"sieben", '7'}, {"acht", '8'}, {"neun", '9'},
};

// The first half (remainder dropped), "-", the rest.
std::string halves(std::string_view digits) {
    const std::size_t half = digits.size() / 2;
    return std::string(digits.substr(0, half)) + "-" + std::string(digits.substr(half));
}

}  // namespace

std::optional<char> digit_of(std::string_view word) {
    const std::string own = cardinal::with_umlauts(word);
    const auto* found = std::find_if(std::begin(digitWords), std::end(digitWords),
                                     [&own](const auto& entry) { return entry.first == own; });
    if (found == std::end(digitWords)) return std::nullopt;
    return found->second;
}

std::optional<std::string> parse(std::string_view span) {
    return parse_lowered(span, lowercase(span));
}

std::optional<std::string> parse_lowered(std::string_view, std::string_view lowered) {
    const std::string_view text = trim(lowered);
    // Most spans open with a word that is no digit.
    if (const auto first = asciiFirstWord(text); first && !digit_of(*first)) return std::nullopt;
    const std::vector<std::string_view> words = splitWords(text);
    if (words.size() < 7) return std::nullopt;
    std::string digits;
    for (const std::string_view word : words) {
        const std::optional<char> digit = digit_of(word);
        if (!digit) return std::nullopt;
        digits += *digit;
    }
    if (digits.size() <= 9) return halves(digits);
    return "(" + digits.substr(0, 4) + ") " + halves(std::string_view(digits).substr(4));
}

}  // namespace verbalith::itn::de::telephone
