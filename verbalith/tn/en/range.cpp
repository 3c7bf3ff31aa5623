#include "verbalith/tn/en/range.hpp"

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/tn/en/cardinal.hpp"
#include "verbalith/tn/en/date.hpp"
#include "verbalith/tn/en/decimal.hpp"
#include "verbalith/tn/en/measure.hpp"
#include "verbalith/tn/en/money.hpp"
#include "verbalith/tn/en/time.hpp"
#include "verbalith/tn/shared/telephone_groups.hpp"

namespace verbalith::tn::en::range {

namespace {

struct Sides {
    std::string_view left;
    std::string_view right;
};

// The trimmed sides of the first `mark`; nothing without one or with an empty side.
std::optional<Sides> sidesOf(std::string_view span, char mark) {
    const std::size_t at = span.find(mark);
    if (at == std::string_view::npos) return std::nullopt;
    const Sides sides{trim(span.substr(0, at)), trim(span.substr(at + 1))};
    if (sides.left.empty() || sides.right.empty()) return std::nullopt;
    return sides;
}

bool startsWithCurrency(std::string_view text) {
    for (const std::string_view sign : {"$", "\xC2\xA3", "\xC2\xA5", "\xE2\x82\xAC", "\xE2\x82\xA9"}) {
        if (text.substr(0, sign.size()) == sign) return true;
    }
    return false;
}

// "1980s", "'80s": digits and an "s", one leading apostrophe allowed.
bool isDecade(std::string_view text) {
    if (text.empty() || text.back() != 's') return false;
    std::string_view digits = text.substr(0, text.size() - 1);
    if (!digits.empty() && digits.front() == '\'') digits.remove_prefix(1);
    return !digits.empty() && isAsciiDigits(digits);
}

bool hasDigitAndLetter(std::string_view text) {
    bool digit = false, letter = false;
    for (const char c : text) {
        digit = digit || (c >= '0' && c <= '9');
        letter = letter || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    }
    return digit && letter;
}

std::optional<std::string> joined(const std::optional<std::string>& a, std::string_view word,
                                  const std::optional<std::string>& b) {
    if (!a || !b) return std::nullopt;
    return *a + " " + std::string(word) + " " + *b;
}

// "555-1234", "1234-5678": seven digits or more around one hyphen are a telephone
// number, unless they are two years ("1914-1918") or round numbers ("800-1000", "750-1250").
bool isTelephoneShape(std::string_view left, std::string_view right) {
    if (!isAsciiDigits(left) || !isAsciiDigits(right) || left.size() + right.size() < 7 || left.size() > 4 ||
        right.size() > 4)
        return false;
    if (is_round_tens_range(std::string(left) + "-" + std::string(right))) return false;
    const auto year = [](std::string_view digits) {
        const auto value = parseUnsigned128(digits);
        return digits.size() == 4 && value && *value >= 1000 && *value <= 2099;
    };
    return !(year(left) && year(right));
}

std::optional<std::string> hyphenRange(std::string_view left, std::string_view right) {
    if (isTelephoneShape(left, right)) return std::nullopt;
    if (startsWithCurrency(left) && startsWithCurrency(right)) {
        return joined(money::parse(left), "to", money::parse(right));
    }
    if (const auto from = time::parse(left)) {
        if (const auto to = time::parse(right)) return *from + " to " + *to;
    }
    if (const auto to = measure::parse(right)) {
        // A decimal on the left too ("1.5-2.5 kg"), which the cardinal reader declines.
        std::optional<std::string> from = cardinal::parse(left);
        if (!from && left.find('.') != std::string_view::npos) from = decimal::parse(left);
        return joined(from, "to", to);
    }
    if (isDecade(left) && isDecade(right)) return joined(date::parse(left), "to", date::parse(right));
    if (left.size() == 4 && isAsciiDigits(left) && isAsciiDigits(right)) {
        const auto from = verbalize_year(static_cast<std::uint32_t>(*parseUnsigned128(left)));
        if (right.size() == 4) return from + " to " + verbalize_year(static_cast<std::uint32_t>(*parseUnsigned128(right)));
        return joined(from, "to", cardinal::parse(right));
    }
    // Two dates with their month words and days ("Apr 1 - May 31", "Dec 24 - Jan 2").
    if (hasDigitAndLetter(left) && hasDigitAndLetter(right)) return joined(date::parse(left), "to", date::parse(right));
    return joined(cardinal::parse(left), "-", cardinal::parse(right));
}

// A number, a decimal, or a number with its unit: one side of a size.
std::optional<std::string> sizeSide(std::string_view side) {
    if (std::optional<std::string> number = cardinal::parse(side)) return number;
    if (side.find('.') != std::string_view::npos && isAsciiDigits(side.substr(0, 1))) {
        if (std::optional<std::string> number = decimal::parse(side)) return number;
    }
    return measure::parse(side);
}

// "1920×1080", "8.5 × 11 in", "10 × 20 × 30 cm": a size, said "by" between its sides.
std::optional<std::string> timesSignRange(std::string_view span) {
    constexpr std::string_view sign = "\xC3\x97";
    const std::size_t at = span.find(sign);
    if (at == std::string_view::npos) return std::nullopt;
    const std::string_view left = trim(span.substr(0, at)), right = trim(span.substr(at + sign.size()));
    if (left.empty() || right.empty() || !isAsciiDigits(left.substr(0, 1))) return std::nullopt;
    const std::optional<std::string> from = sizeSide(left);
    if (!from) return std::nullopt;
    std::optional<std::string> to = right.find(sign) != std::string_view::npos ? timesSignRange(right) : sizeSide(right);
    return joined(from, "by", to);
}

}  // namespace

std::optional<std::string> parse(std::string_view span) {
    const std::string_view s = trim(span);
    if (s.substr(0, 4) == "mid-") {
        const std::optional<std::string> date = date::parse(s.substr(4));
        if (!date) return std::nullopt;
        return "mid " + *date;
    }
    if (const std::optional<Sides> sides = sidesOf(s, '+')) {
        return joined(cardinal::parse(sides->left), "plus", cardinal::parse(sides->right));
    }
    if (std::optional<std::string> size = timesSignRange(s)) return size;
    if (const std::optional<Sides> sides = sidesOf(s, 'x')) {
        const std::optional<std::string> a = cardinal::parse(sides->left), b = cardinal::parse(sides->right);
        if (a && b) return *a + " x " + *b;
    }
    const std::optional<Sides> sides = sidesOf(s, '-');
    if (!sides) return std::nullopt;
    return hyphenRange(sides->left, sides->right);
}

}  // namespace verbalith::tn::en::range
