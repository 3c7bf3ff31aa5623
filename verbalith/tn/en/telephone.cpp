#include "verbalith/tn/en/telephone.hpp"

#include <cstdint>
#include <vector>

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/core/words.hpp"
#include "verbalith/tn/en/number_words.hpp"
#include "verbalith/tn/shared/telephone_groups.hpp"

namespace verbalith::tn::en::telephone {

namespace {

constexpr DigitWords digitWords = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};

bool allOf(std::string_view text, bool (*test)(char)) {
    for (const char c : text) {
        if (!test(c)) return false;
    }
    return !text.empty();
}

// "1-800-GOT-JUNK": three or more parts joined by "-", each digits or capitals, both
// kinds present, no lower-case letter anywhere.
std::optional<std::string> letteredNumber(std::string_view s) {
    if (s.find('-') == std::string_view::npos) return std::nullopt;
    for (const char c : s) {
        if (c >= 'a' && c <= 'z') return std::nullopt;
    }
    const std::vector<std::string_view> parts = splitAt(s, '-');
    if (parts.size() < 3) return std::nullopt;
    bool anyDigits = false, anyLetters = false;
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const bool digits = allOf(parts[i], [](char c) { return c >= '0' && c <= '9'; });
        const bool letters = allOf(parts[i], [](char c) { return c >= 'A' && c <= 'Z'; });
        if (!digits && !letters) return std::nullopt;
        if (digits) {
            const std::optional<UInt128> value = parseUnsigned128(parts[i]);
            if (!value || *value > static_cast<UInt128>(INT64_MAX)) return std::nullopt;
            out += number_to_words(static_cast<std::int64_t>(*value));
        } else {
            out += parts[i];
        }
        if (i + 1 < parts.size()) out += digits ? ", " : " ";
        anyDigits = anyDigits || digits;
        anyLetters = anyLetters || letters;
    }
    if (!anyDigits || !anyLetters) return std::nullopt;
    return out;
}

// "1.148 0.000 0.035", "0.2 -0.9 -0.4": decimals a blank apart, signed or not, are a row
// of numbers.
bool isRowOfDecimals(std::string_view s) {
    std::size_t decimals = 0;
    bool row = true;
    forEachWord(s, [&](std::string_view word) {
        if (word.size() > 1 && word[0] == '-') word.remove_prefix(1);
        row = row && is_plain_decimal(word);
        ++decimals;
    });
    return row && decimals > 1;
}

// "2008-05-11": a year, a month and a day, a date of its own, never a telephone number's
// groups ("4096 2008-05-11" of a file listing).
bool holdsIsoDate(std::string_view s) {
    if (s.size() < 10 || s.find('-') == std::string_view::npos) return false;
    bool found = false;
    forEachWord(s, [&](std::string_view word) {
        if (word.size() != 10 || word[4] != '-' || word[7] != '-') return;
        if (!isAsciiDigits(word.substr(0, 4)) || !isAsciiDigits(word.substr(5, 2)) || !isAsciiDigits(word.substr(8, 2))) return;
        const int year = (word[0] - '0') * 1000 + (word[1] - '0') * 100 + (word[2] - '0') * 10 + (word[3] - '0');
        const int month = (word[5] - '0') * 10 + (word[6] - '0'), day = (word[8] - '0') * 10 + (word[9] - '0');
        found = found || (year >= 1900 && year <= 2099 && month >= 1 && month <= 12 && day >= 1 && day <= 31);
    });
    return found;
}

}  // namespace

bool is_plain_decimal(std::string_view word) {
    const std::size_t point = word.find('.');
    return point != std::string_view::npos && point > 0 && point + 1 < word.size() && isAsciiDigits(word.substr(0, point)) &&
           isAsciiDigits(word.substr(point + 1));
}

std::optional<std::string> parse(std::string_view span) {
    const std::string_view s = trim(span);
    if (s.empty()) return std::nullopt;
    if (std::optional<std::string> lettered = letteredNumber(s)) return lettered;
    std::optional<std::string> groups = read_phone_groups(s, digitWords);
    if (!groups || isRowOfDecimals(s) || holdsIsoDate(s)) return std::nullopt;
    // An area code in brackets is digits alone: "2015 (14.0)" is a year and a version.
    for (std::size_t open = s.find('('); open != std::string_view::npos; open = s.find('(', open + 1)) {
        const std::size_t close = s.find(')', open);
        const std::string_view inside = s.substr(open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1);
        if (inside.find_first_not_of("0123456789 ") != std::string_view::npos) return std::nullopt;
    }
    return groups;
}

}  // namespace verbalith::tn::en::telephone
