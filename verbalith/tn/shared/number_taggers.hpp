// The written-to-spoken steps that the German, Spanish and French taggers share:
// one cardinal reading and one decimal reading, each set up with a language's
// separators, speller, digit words and sign word; digit spelling over a word table;
// and the trimmed exact lookup of the whitelist taggers.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>
#include <string>
#include <string_view>
#include <unordered_map>

namespace verbalith::tn {

using NumberSpeller = std::string (*)(std::int64_t n);
using DigitWords = std::array<std::string_view, 10>;

struct CardinalStyle {
    std::string_view separators;  // ASCII separators besides the space and U+00A0
    NumberSpeller speak;
    std::string_view negative;  // with its trailing space: "minus "
    // German, Spanish and French marks (`read_european_number`) instead of separators
    // dropped wherever they stand.
    bool europeanMarks = false;
};

struct DecimalStyle {
    const std::vector<std::string_view>* scaleWords;  // in the order they are tried
    NumberSpeller speak;
    const DigitWords& digits;
    std::string_view point;  // with its spaces: " coma "
    std::string_view negative;
    bool europeanMarks = false;  // as in CardinalStyle
    // An integer part with a leading zero before a comma ("01,31", "00,99") is said digit by digit, so
    // the zeros are heard and come back; otherwise they vanish in the value.
    bool spellLeadingZeros = false;
};

// Two years joined by a hyphen (`is_year_range`: "2015-2016", "1749 - 1832") said as two
// numbers with a spaced hyphen between them; nothing for any other span.
std::optional<std::string> read_year_range(std::string_view span, NumberSpeller speak);

// The text without white space at its end (a view into `text`).
std::string_view trim_end(std::string_view text);

// Non-empty ASCII digits whose value fits int64; nothing otherwise.
std::optional<std::int64_t> parse_int64_digits(std::string_view digits);

// The ASCII digits of the text, in order.
std::string digits_only(std::string_view text);

// Each ASCII digit as its word, joined by single spaces; every other character dropped.
std::string spell_digits_with(std::string_view text, const DigitWords& words);

// A written integer: an optional leading "-", then digits and single separators
// between them (which are dropped; with European marks only where they group
// digits), a value that fits int64.
std::optional<std::string> parse_cardinal(std::string_view span, const CardinalStyle& style);

// A written decimal with an optional scale word after it; the fraction is read digit
// by digit and the scale word is copied as matched. With European marks the integer
// part may be grouped ("1.234,5").
std::optional<std::string> parse_decimal(std::string_view span, const DecimalStyle& style);

// A version or address of three groups of digits or more joined by single "." ("2.6.25",
// "192.168.1.1"), each group said as a number with `point` between them (" dian "), so
// no group runs into the next; a group with a leading zero is not taken.
std::optional<std::string> parse_dotted_groups(std::string_view span, NumberSpeller speak, std::string_view point);

using WhitelistTable = std::unordered_map<std::string_view, std::string_view>;

// The value of the trimmed span in the table, exact and case-sensitive.
std::optional<std::string> lookup_trimmed(const WhitelistTable& table, std::string_view span);

}  // namespace verbalith::tn
