#include "kestrune/tts/shared/english_number_words.hpp"

#include <algorithm>
#include <vector>

#include "verbalith/tn/en/date.hpp"
#include "verbalith/tn/en/fraction.hpp"
#include "verbalith/tn/en/number_words.hpp"
#include "verbalith/tn/en/ordinal.hpp"

namespace kestrune::tts {
namespace {

bool isOneOf(std::string_view word, std::initializer_list<std::string_view> list) {
    return std::find(list.begin(), list.end(), word) != list.end();
}

bool isTen(std::string_view word) {
    return isOneOf(word, {"twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"});
}

bool isUnit(std::string_view word) {
    return isOneOf(word, {"one",     "two",     "three",   "four",    "five",    "six",     "seven",  "eight",
                          "nine",    "first",   "second",  "third",   "fourth",  "fifth",   "sixth",  "seventh",
                          "eighth",  "ninth",   "firsts",  "seconds", "thirds",  "fourths", "fifths", "sixths",
                          "sevenths", "eighths", "ninths"});
}

}  // namespace

std::string withTensHyphenated(std::string_view words) {
    std::string out;
    std::string_view previous;
    for (std::size_t at = 0; at <= words.size();) {
        const std::size_t end = std::min(words.find(' ', at), words.size());
        const std::string_view word = words.substr(at, end - at);
        if (!word.empty()) {
            if (!out.empty()) out += isTen(previous) && isUnit(word) ? '-' : ' ';
            out += word;
            previous = word;
        }
        at = end + 1;
    }
    return out;
}

std::string englishCardinalWords(std::int64_t value) {
    return withTensHyphenated(verbalith::tn::en::number_to_words(value));
}

std::string englishOrdinalWords(std::int64_t value) {
    return withTensHyphenated(verbalith::tn::en::number_to_ordinal_words(value));
}

std::string englishYearWords(std::int64_t value) {
    if (value < 1000 || value > 9999) return englishCardinalWords(value);
    return withTensHyphenated(verbalith::tn::en::verbalize_year(static_cast<std::uint32_t>(value)));
}

std::string englishFractionWords(std::int64_t numerator, std::int64_t denominator) {
    const auto words = verbalith::tn::en::fraction::parse_simple(std::to_string(numerator) + "/" + std::to_string(denominator), false);
    return withTensHyphenated(words.value_or(englishCardinalWords(numerator) + " over " + englishCardinalWords(denominator)));
}

std::string englishOrdinalOf(std::string_view cardinalWords) {
    const std::size_t cut = cardinalWords.find_last_of(" -");
    const std::size_t from = cut == std::string_view::npos ? 0 : cut + 1;
    return std::string(cardinalWords.substr(0, from)) + verbalith::tn::en::cardinal_to_ordinal(cardinalWords.substr(from));
}

}  // namespace kestrune::tts
