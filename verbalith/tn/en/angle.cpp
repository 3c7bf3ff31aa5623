#include "verbalith/tn/en/angle.hpp"

#include <cstdint>
#include <span>
#include <utility>

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/tn/en/number_words.hpp"
#include "verbalith/tn/shared/number_taggers.hpp"

namespace verbalith::tn::en::angle {

namespace {

constexpr std::string_view degreeSign = "\xC2\xB0";
constexpr std::string_view prime = "\xE2\x80\xB2", doublePrime = "\xE2\x80\xB3";
constexpr std::string_view degreeMarks[] = {degreeSign};
// After degrees the typewriter's quotes are minutes and seconds; alone they are as often
// feet and inches, and only the primes are an angle's.
constexpr std::string_view minuteMarks[] = {prime, "'"}, secondMarks[] = {doublePrime, "\"", "''"};
constexpr std::string_view primeMarks[] = {prime}, doublePrimeMarks[] = {doublePrime};
constexpr std::string_view hourMarks[] = {"h"}, hourMinuteMarks[] = {"m"}, hourSecondMarks[] = {"s"};

struct Field {
    std::string_view whole, fraction;
};

// Digits, and a decimal part after a point, at the front of `rest`, which moves past them.
std::optional<Field> takeNumber(std::string_view& rest, std::size_t widest) {
    std::size_t end = 0;
    while (end < rest.size() && isAsciiDigit(rest[end])) ++end;
    if (end == 0 || end > widest) return std::nullopt;
    Field field{rest.substr(0, end), {}};
    if (end + 1 < rest.size() && rest[end] == '.' && isAsciiDigit(rest[end + 1])) {
        std::size_t fractionEnd = end + 1;
        while (fractionEnd < rest.size() && isAsciiDigit(rest[fractionEnd])) ++fractionEnd;
        field.fraction = rest.substr(end + 1, fractionEnd - end - 1);
        end = fractionEnd;
    }
    rest.remove_prefix(end);
    return field;
}

bool takeMark(std::string_view& rest, std::span<const std::string_view> marks) {
    for (const std::string_view mark : marks) {
        if (!rest.starts_with(mark)) continue;
        rest.remove_prefix(mark.size());
        return true;
    }
    return false;
}

void skipSpace(std::string_view& rest) {
    if (rest.starts_with(' ')) rest.remove_prefix(1);
}

// "thirty one point nine seconds"; the unit in the singular for exactly one.
std::optional<std::string> said(const Field& field, std::string_view unit, std::uint64_t below) {
    const std::optional<std::int64_t> value = parse_int64_digits(field.whole);
    if (!value || static_cast<std::uint64_t>(*value) >= below) return std::nullopt;
    std::string words = number_to_words(*value);
    if (!field.fraction.empty()) words += " point " + spell_digits(field.fraction);
    words += ' ';
    words += unit;
    if (*value != 1 || !field.fraction.empty()) words += 's';
    return words;
}

struct Part {
    std::span<const std::string_view> marks;
    std::string_view unit;
    std::size_t widest;
    std::uint64_t below;
};

// The fields of `parts` in order from the first one written, each at most once, with at
// most one space between them; at least `fewest` of them, and nothing after the last.
std::optional<std::string> fields(std::string_view rest, std::span<const Part> parts, std::size_t fewest) {
    std::string out;
    std::size_t found = 0;
    for (const Part& part : parts) {
        if (rest.empty()) break;
        std::string_view ahead = rest;
        const std::optional<Field> field = takeNumber(ahead, part.widest);
        if (!field || !takeMark(ahead, part.marks)) {
            if (found > 0) return std::nullopt;
            continue;
        }
        const std::optional<std::string> words = said(*field, part.unit, part.below);
        if (!words) return std::nullopt;
        if (!out.empty()) out += ' ';
        out += *words;
        ++found;
        rest = ahead;
        skipSpace(rest);
    }
    if (!rest.empty() || found < fewest) return std::nullopt;
    return out;
}

}  // namespace

std::optional<std::string> parse(std::string_view span) {
    // Most of a sentence's windows open with a word, and most numbers are followed by no
    // angle's mark: the first field's mark comes right after its digits.
    if (span.empty() || !(isAsciiDigit(span[0]) || span[0] == '+' || span[0] == '-' || span[0] == '\xE2' || span[0] == ' ')) {
        return std::nullopt;
    }
    std::string_view rest = trim(span);
    std::size_t digits = rest.find_first_not_of("+-");
    if (digits == std::string_view::npos) return std::nullopt;
    if (rest.substr(digits).starts_with("\xE2\x88\x92")) digits += 3;
    const std::size_t mark = rest.find_first_not_of("0123456789.", digits);
    if (mark == digits || mark == std::string_view::npos || (rest[mark] != '\xC2' && rest[mark] != '\xE2' && rest[mark] != 'h')) {
        return std::nullopt;
    }
    if (rest.size() < 3) return std::nullopt;
    std::string sign;
    if (rest[0] == '+' || rest[0] == '-') {
        sign = rest[0] == '+' ? "plus " : "minus ";
        rest.remove_prefix(1);
    } else if (rest.starts_with("\xE2\x88\x92")) {  // the minus sign
        sign = "minus ";
        rest.remove_prefix(3);
    }
    if (rest.empty() || !isAsciiDigit(rest[0])) return std::nullopt;
    static constexpr Part degrees[] = {
        {degreeMarks, "degree", 3, 361}, {minuteMarks, "minute", 2, 60}, {secondMarks, "second", 2, 60}};
    static constexpr Part arc[] = {{primeMarks, "minute", 2, 60}, {doublePrimeMarks, "second", 2, 60}};
    // An hour angle says all its fields: "12h 30m" alone could be a time or meters.
    static constexpr Part hours[] = {
        {hourMarks, "hour", 2, 24}, {hourMinuteMarks, "minute", 2, 60}, {hourSecondMarks, "second", 2, 60}};
    std::optional<std::string> words;
    std::string_view afterDegrees = rest;
    if (takeNumber(afterDegrees, 3) && afterDegrees.starts_with(degreeSign)) {
        // A map's coordinate ends in its hemisphere's letter ("40°26′46″N").
        static constexpr std::pair<char, std::string_view> hemispheres[] = {
            {'N', " north"}, {'S', " south"}, {'E', " east"}, {'W', " west"}};
        std::string_view hemisphere;
        for (const auto& [letter, word] : hemispheres) {
            if (sign.empty() && rest.size() > 1 && rest.back() == letter) {
                hemisphere = word;
                rest = trim_end(rest.substr(0, rest.size() - 1));
                break;
            }
        }
        words = fields(rest, degrees, 2);
        if (words) *words += hemisphere;
    } else if (rest.find(prime) != std::string_view::npos || rest.find(doublePrime) != std::string_view::npos) {
        words = fields(rest, arc, 1);
    } else {
        words = fields(rest, hours, 3);
    }
    if (!words) return std::nullopt;
    return sign + *words;
}

}  // namespace verbalith::tn::en::angle
