#include "verbalith/tn/en/ordinal.hpp"

#include <vector>

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/core/words.hpp"
#include "verbalith/tn/en/number_words.hpp"
#include "verbalith/tn/en/whitelist.hpp"

namespace verbalith::tn::en {

namespace {

struct OrdinalWord {
    std::string_view cardinal;
    std::string_view ordinal;
};
constexpr OrdinalWord ordinalWords[] = {
    {"one", "first"},         {"two", "second"},          {"three", "third"},       {"four", "fourth"},
    {"five", "fifth"},        {"six", "sixth"},           {"seven", "seventh"},     {"eight", "eighth"},
    {"nine", "ninth"},        {"ten", "tenth"},           {"eleven", "eleventh"},   {"twelve", "twelfth"},
    {"thirteen", "thirteenth"}, {"fourteen", "fourteenth"}, {"fifteen", "fifteenth"}, {"sixteen", "sixteenth"},
    {"seventeen", "seventeenth"}, {"eighteen", "eighteenth"}, {"nineteen", "nineteenth"}, {"twenty", "twentieth"},
    {"thirty", "thirtieth"},  {"forty", "fortieth"},      {"fifty", "fiftieth"},    {"sixty", "sixtieth"},
    {"seventy", "seventieth"}, {"eighty", "eightieth"},   {"ninety", "ninetieth"},  {"hundred", "hundredth"},
    {"thousand", "thousandth"}, {"million", "millionth"}, {"billion", "billionth"}, {"trillion", "trillionth"},
};

}  // namespace

std::string cardinal_to_ordinal(std::string_view words) {
    std::vector<std::string_view> pieces = splitWords(words);
    if (pieces.empty()) return std::string(words);
    for (const OrdinalWord& entry : ordinalWords) {
        if (pieces.back() != entry.cardinal) continue;
        std::string out;
        for (std::size_t i = 0; i + 1 < pieces.size(); ++i) out += std::string(pieces[i]) + " ";
        return out + std::string(entry.ordinal);
    }
    return std::string(words) + "th";
}

const char* expected_suffix(std::int64_t n) {
    const std::int64_t lastTwo = n % 100;
    if (lastTwo >= 11 && lastTwo <= 13) return "th";
    switch (n % 10) {
    case 1: return "st";
    case 2: return "nd";
    case 3: return "rd";
    default: return "th";
    }
}

std::string number_to_ordinal_words(std::int64_t n) {
    return cardinal_to_ordinal(number_to_words(n));
}

}  // namespace verbalith::tn::en

namespace verbalith::tn::en::ordinal {

std::optional<std::string> parse(std::string_view span) {
    std::string_view trimmed = trim(span);
    // "50ths", "3rds": the ordinal's plural ("fiftieths"), as in "100ths of Seconds".
    const bool plural = trimmed.size() > 3 && trimmed.back() == 's' && isAsciiDigit(trimmed[trimmed.size() - 4]);
    if (plural) trimmed.remove_suffix(1);
    if (trimmed.size() < 2) return std::nullopt;
    const std::string_view suffix = trimmed.substr(trimmed.size() - 2);
    const char a = suffix[0], b = suffix[1];
    if (!((a == 's' && b == 't') || (a == 'n' && b == 'd') || (a == 'r' && b == 'd') || (a == 't' && b == 'h'))) return std::nullopt;
    const std::string digits = remove_commas(trimmed.substr(0, trimmed.size() - 2));
    if (digits.empty() || !isAsciiDigits(digits)) return std::nullopt;
    const std::optional<UInt128> value = parseUnsigned128(digits);
    if (!value || *value > static_cast<UInt128>(INT64_MAX)) return std::nullopt;
    const auto n = static_cast<std::int64_t>(*value);
    if (suffix == expected_suffix(n)) {
        std::string words = number_to_ordinal_words(n);
        if (plural) words += 's';
        return words;
    }
    if (plural) return std::nullopt;
    return (n >= 100 ? spell_digits(digits) : number_to_words(n)) + " " + std::string(suffix);
}

}  // namespace verbalith::tn::en::ordinal
