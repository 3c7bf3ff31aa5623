#include "verbalith/tn/en/fraction.hpp"

#include <cstdint>

#include "verbalith/core/integer_text.hpp"
#include "platform/unicode/text_search.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/tn/en/number_words.hpp"
#include "verbalith/tn/en/ordinal.hpp"

namespace verbalith::tn::en::fraction {

using platform::unicode::replacingBytes;

namespace {

// An optional sign, then ASCII digits, within the signed 64-bit range.
std::optional<std::int64_t> readInt64(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || !isAsciiDigits(text)) return std::nullopt;
    const std::optional<Int128> value = parseSigned128(text);
    if (!value) return std::nullopt;
    const Int128 signedValue = negative ? -*value : *value;
    if (signedValue < INT64_MIN || signedValue > INT64_MAX) return std::nullopt;
    return static_cast<std::int64_t>(signedValue);
}

}  // namespace

std::optional<std::string> parse_simple(std::string_view text, bool mixed) {
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::optional<std::int64_t> numerator = readInt64(trim(text.substr(0, slash)));
    if (!numerator) return std::nullopt;
    std::string_view denominatorText = trim(text.substr(slash + 1));
    if (denominatorText.size() >= 3) {
        const std::string_view suffix = denominatorText.substr(denominatorText.size() - 2);
        const bool ordinalSuffix = equalsIgnoringAsciiCase(suffix, "st") || equalsIgnoringAsciiCase(suffix, "nd") ||
                                   equalsIgnoringAsciiCase(suffix, "rd") || equalsIgnoringAsciiCase(suffix, "th");
        if (ordinalSuffix && isAsciiDigits(denominatorText.substr(0, denominatorText.size() - 2))) {
            denominatorText.remove_suffix(2);
        }
    }
    const std::optional<std::int64_t> denominator = readInt64(denominatorText);
    if (!denominator) return std::nullopt;
    if (*denominator == 1) return number_to_words(*numerator) + " over one";
    if (mixed && *numerator == 1 && *denominator == 2) return std::string("a half");
    const bool one = *numerator == 1;
    std::string words;
    switch (*denominator) {
        case 2: words = one ? "half" : "halves"; break;
        case 3: words = one ? "third" : "thirds"; break;
        case 4: words = one ? "quarter" : "quarters"; break;
        default: words = number_to_ordinal_words(*denominator) + (one ? "" : "s");
    }
    return number_to_words(*numerator) + " " + words;
}

std::optional<std::string> parse(std::string_view span) {
    const std::string_view trimmed = trim(span);
    if (trimmed.find('/') == std::string_view::npos) return std::nullopt;
    const std::string text = replacingBytes(replacingBytes(std::string(trimmed), " /", "/"), "/ ", "/");
    const std::size_t space = text.find(' ');
    if (space == std::string::npos) return parse_simple(text, false);
    const std::optional<std::int64_t> whole = readInt64(trim(std::string_view(text).substr(0, space)));
    if (!whole) return std::nullopt;
    const std::optional<std::string> part = parse_simple(trim(std::string_view(text).substr(space + 1)), true);
    if (!part) return std::nullopt;
    return number_to_words(*whole) + " and " + *part;
}

}  // namespace verbalith::tn::en::fraction
