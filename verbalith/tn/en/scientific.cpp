#include "verbalith/tn/en/scientific.hpp"

#include <cstdint>

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/tn/en/measure.hpp"
#include "verbalith/tn/en/number_words.hpp"
#include "verbalith/tn/shared/number_taggers.hpp"

namespace verbalith::tn::en::scientific {

namespace {

constexpr std::string_view superscriptDigits[] = {"\xE2\x81\xB0", "\xC2\xB9", "\xC2\xB2", "\xC2\xB3", "\xE2\x81\xB4",
                                                  "\xE2\x81\xB5", "\xE2\x81\xB6", "\xE2\x81\xB7", "\xE2\x81\xB8", "\xE2\x81\xB9"};
constexpr std::string_view superscriptMinus = "\xE2\x81\xBB", superscriptPlus = "\xE2\x81\xBA";
constexpr std::string_view minusSign = "\xE2\x88\x92";

bool take(std::string_view& rest, std::string_view mark) {
    if (!rest.starts_with(mark)) return false;
    rest.remove_prefix(mark.size());
    return true;
}

std::string_view takeDigits(std::string_view& rest) {
    std::size_t end = 0;
    while (end < rest.size() && isAsciiDigit(rest[end])) ++end;
    const std::string_view digits = rest.substr(0, end);
    rest.remove_prefix(end);
    return digits;
}

// "-1.25" at the front of `rest`, which moves past it; its words come once the notation
// is known.
struct Mantissa {
    bool negative = false;
    std::string_view whole, fraction;
    std::string words() const {
        std::string out = (negative ? "minus " : "") + number_to_words(*parse_int64_digits(whole));
        if (!fraction.empty()) out += " point " + spell_digits(fraction);
        return out;
    }
};

std::optional<Mantissa> mantissa(std::string_view& rest) {
    Mantissa m;
    m.negative = take(rest, "-") || take(rest, minusSign);
    m.whole = takeDigits(rest);
    if (m.whole.empty() || m.whole.size() > 18) return std::nullopt;
    if (rest.size() > 1 && rest[0] == '.' && isAsciiDigit(rest[1])) {
        rest.remove_prefix(1);
        m.fraction = takeDigits(rest);
    }
    return m;
}

std::optional<std::string> exponentWords(bool negative, std::string_view digits) {
    if (digits.empty() || digits.size() > 3) return std::nullopt;
    return std::string("ten to the power of ") + (negative ? "minus " : "") + number_to_words(*parse_int64_digits(digits));
}

// After "10": "^6", "^-3", "^(-3)", "²³", "⁻³".
std::optional<std::string> powerOfTen(std::string_view& rest) {
    if (take(rest, "^")) {
        const bool bracket = take(rest, "(");
        const bool negative = take(rest, "-") || take(rest, minusSign);
        if (!negative) take(rest, "+");
        const std::string_view digits = takeDigits(rest);
        if (bracket && !take(rest, ")")) return std::nullopt;
        return exponentWords(negative, digits);
    }
    const bool negative = take(rest, superscriptMinus);
    if (!negative) take(rest, superscriptPlus);
    std::string digits;
    for (bool found = true; found;) {
        found = false;
        for (std::size_t d = 0; d < 10; ++d) {
            if (!take(rest, superscriptDigits[d])) continue;
            digits += static_cast<char>('0' + d);
            found = true;
            break;
        }
    }
    return exponentWords(negative, digits);
}

// A number in scientific notation at the front of `rest`.
std::optional<std::string> number(std::string_view& rest) {
    std::string_view after = rest;
    const std::optional<Mantissa> head = mantissa(after);
    if (!head) return std::nullopt;
    const bool pointed = !head->fraction.empty();
    // "1.2e-5", "3.0E8", "1e-9": with a point or a signed exponent, no hexadecimal digits.
    if (!after.empty() && (after[0] == 'e' || after[0] == 'E')) {
        std::string_view exponent = after.substr(1);
        const bool negative = take(exponent, "-") || take(exponent, minusSign);
        const bool positive = !negative && take(exponent, "+");
        const std::string_view digits = takeDigits(exponent);
        if (!pointed && !negative && !positive) return std::nullopt;
        // The notation writes one digit before the point; "0.9e1" and "12.4e3" are versions.
        if (head->whole.size() != 1 || head->whole[0] == '0') return std::nullopt;
        const std::optional<std::string> power = exponentWords(negative, digits);
        if (!power) return std::nullopt;
        rest = exponent;
        return head->words() + " times " + *power;
    }
    // "10^6" alone.
    if (rest.starts_with("10") && !pointed) {
        std::string_view power = rest.substr(2);
        if (std::optional<std::string> words = powerOfTen(power)) {
            rest = power;
            return words;
        }
    }
    // "6.022×10²³", "5.97 × 10^24", "3 x 10^8".
    std::string_view times = after;
    take(times, " ");
    if (!take(times, "\xC3\x97") && !take(times, "x") && !take(times, "*")) return std::nullopt;
    take(times, " ");
    if (!take(times, "10")) return std::nullopt;
    const std::optional<std::string> power = powerOfTen(times);
    if (!power) return std::nullopt;
    rest = times;
    return head->words() + " times " + *power;
}

}  // namespace

std::optional<std::string> parse(std::string_view span) {
    // Most of a sentence's windows open with a word, and hold no exponent's mark.
    if (span.empty() || !(isAsciiDigit(span[0]) || span[0] == '-' || span[0] == ' ')) return std::nullopt;
    std::string_view rest = trim(span);
    if (rest.size() < 3 || !(isAsciiDigit(rest[0]) || rest[0] == '-') || rest.find_first_of("eE^\xC3\xC2\xE2x*") == std::string_view::npos) {
        return std::nullopt;
    }
    std::optional<std::string> words = number(rest);
    if (!words) return std::nullopt;
    if (rest.empty()) return words;
    // A unit after the number, as a measure of two says it.
    if (rest[0] != ' ') return std::nullopt;
    const std::optional<std::string> two = measure::parse("2" + std::string(rest));
    if (!two || !two->starts_with("two ")) return std::nullopt;
    return *words + two->substr(3);
}

}  // namespace verbalith::tn::en::scientific
