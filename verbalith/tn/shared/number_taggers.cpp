#include "verbalith/tn/shared/number_taggers.hpp"

#include <algorithm>

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/tn/shared/european_number.hpp"

namespace verbalith::tn {

namespace {

constexpr std::string_view noBreakSpace = "\xC2\xA0";

// The value of a digit run that fits int64; an empty run is 0.
std::optional<std::int64_t> int64Value(std::string_view digits) {
    if (digits.empty()) return 0;
    return parse_int64_digits(digits);
}

}  // namespace

std::string_view trim_end(std::string_view text) {
    const std::string_view trimmed = trim(text);
    if (trimmed.empty()) return trimmed;
    return text.substr(0, static_cast<std::size_t>(trimmed.data() - text.data()) + trimmed.size());
}

std::optional<std::int64_t> parse_int64_digits(std::string_view digits) {
    if (digits.empty() || !isAsciiDigits(digits)) return std::nullopt;
    const std::optional<UInt128> value = parseUnsigned128(digits);
    if (!value || *value > static_cast<UInt128>(INT64_MAX)) return std::nullopt;
    return static_cast<std::int64_t>(*value);
}

std::string digits_only(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (isAsciiDigit(c)) out.push_back(c);
    }
    return out;
}

std::string spell_digits_with(std::string_view text, const DigitWords& words) {
    std::string out;
    for (const char c : text) {
        if (!isAsciiDigit(c)) continue;
        if (!out.empty()) out.push_back(' ');
        out.append(words[static_cast<std::size_t>(c - '0')]);
    }
    return out;
}

std::optional<std::string> read_year_range(std::string_view span, NumberSpeller speak) {
    if (!is_year_range(span)) return std::nullopt;
    const std::string_view text = trim(span);
    const std::size_t hyphen = text.find('-');
    const std::optional<std::int64_t> first = parse_int64_digits(trim(text.substr(0, hyphen)));
    const std::optional<std::int64_t> last = parse_int64_digits(trim(text.substr(hyphen + 1)));
    // The brackets the test looks past are the sentence's: a window without them reads.
    if (!first || !last) return std::nullopt;
    return speak(*first) + " - " + speak(*last);
}

std::optional<std::string> parse_cardinal(std::string_view span, const CardinalStyle& style) {
    const std::string_view trimmed = trim(span);
    if (trimmed.empty()) return std::nullopt;
    if (style.europeanMarks) {
        const std::optional<EuropeanNumber> number = read_european_number(trimmed);
        if (!number) {
            // "50-125", "1931-": each number of the range is said, the hyphen stays.
            const std::optional<NumberRange> range = read_number_range(trimmed);
            const std::optional<std::int64_t> first = range ? int64Value(range->first) : std::nullopt;
            if (!first) return std::nullopt;
            if (!range->last) return style.speak(*first) + "-";
            const std::optional<std::int64_t> last = int64Value(*range->last);
            if (!last) return std::nullopt;
            return style.speak(*first) + "-" + style.speak(*last);
        }
        if (number->fraction) return std::nullopt;
        const std::optional<std::int64_t> value = int64Value(number->integer);
        if (!value) return std::nullopt;
        const std::string words = style.speak(*value);
        return number->negative ? std::string(style.negative) + words : words;
    }
    const bool negative = trimmed.front() == '-';
    std::string_view rest = negative ? trim(trimmed.substr(1)) : trimmed;
    // A separator stands between digits only: ", 1947" after a month is no number.
    if (rest.empty() || !isAsciiDigit(rest.front()) || !isAsciiDigit(rest.back())) return std::nullopt;
    std::string digits;
    bool afterSeparator = false;
    // Digits set apart by spaces are one number only in groups of thousands (or of the
    // Indian lakh and crore): "1 00 000", "10 000"; "31 1999" and "3 4 5" are several.
    bool spaced = false, groupsFit = true;
    std::size_t groupBegin = 0, groups = 0;
    const auto closeGroup = [&] {
        const std::size_t size = digits.size() - groupBegin;
        groupsFit = groupsFit && (groups++ == 0 ? size <= 3 : size == 2 || size == 3);
        groupBegin = digits.size();
        return size;
    };
    while (!rest.empty()) {
        if (isAsciiDigit(rest.front())) {
            digits.push_back(rest.front());
            afterSeparator = false;
            rest.remove_prefix(1);
            continue;
        }
        if (afterSeparator) return std::nullopt;
        afterSeparator = true;
        closeGroup();
        if (rest.starts_with(noBreakSpace)) {
            spaced = true;
            rest.remove_prefix(noBreakSpace.size() - 1);
        } else if (rest.front() == ' ') {
            spaced = true;
        } else if (style.separators.find(rest.front()) == std::string_view::npos) {
            return std::nullopt;
        }
        rest.remove_prefix(1);
    }
    if (digits.empty()) return std::nullopt;
    if (spaced && (closeGroup() != 3 || !groupsFit)) return std::nullopt;
    const std::optional<std::int64_t> value = int64Value(digits);
    if (!value) return std::nullopt;
    const std::string words = style.speak(*value);
    return negative ? std::string(style.negative) + words : words;
}

std::optional<std::string> parse_dotted_groups(std::string_view span, NumberSpeller speak, std::string_view point) {
    // Asked of every window of a sentence: most begin with no digit at all.
    if (span.empty() || !((span[0] >= '0' && span[0] <= '9') || span[0] == ' ')) return std::nullopt;
    const std::string_view t = trim(span);
    std::string out;
    std::size_t groups = 0;
    for (std::size_t at = 0;;) {
        std::size_t end = at;
        while (end < t.size() && t[end] >= '0' && t[end] <= '9') ++end;
        constexpr std::size_t longestGroup = 9;
        if (end == at || end - at > longestGroup || (t[at] == '0' && end - at > 1)) return std::nullopt;
        if (groups++ > 0) out += point;
        out += speak(*parse_int64_digits(t.substr(at, end - at)));
        if (end == t.size()) break;
        if (t[end] != '.') return std::nullopt;
        at = end + 1;
    }
    if (groups < 3) return std::nullopt;
    return out;
}

std::optional<std::string> parse_decimal(std::string_view span, const DecimalStyle& style) {
    const std::string_view trimmed = trim(span);
    // A span of words holds no decimal: leave it before trying every scale word's ending.
    if (std::none_of(trimmed.begin(), trimmed.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    std::string_view number = trimmed;
    std::string_view suffix;
    for (const std::string_view word : *style.scaleWords) {
        if (!trimmed.ends_with(word)) continue;
        const std::string_view before = trim_end(trimmed.substr(0, trimmed.size() - word.size()));
        if (before.empty()) continue;
        number = before;
        suffix = word;
        break;
    }
    std::string_view integer, fraction;
    bool negative = false;
    const std::optional<EuropeanNumber> european = style.europeanMarks ? read_european_number(number) : std::nullopt;
    if (style.europeanMarks) {
        if (!european || !european->fraction) return std::nullopt;
        integer = european->integer;
        fraction = *european->fraction;
        negative = european->negative;
    } else {
        const bool hasComma = number.find(',') != std::string_view::npos;
        const bool hasPeriod = number.find('.') != std::string_view::npos;
        if (!hasComma && !hasPeriod) return std::nullopt;
        const std::size_t split = number.find(hasComma && !hasPeriod ? ',' : '.');
        integer = number.substr(0, split);
        fraction = number.substr(split + 1);
        negative = integer.starts_with('-');
        if (negative) integer.remove_prefix(1);
        if (!isAsciiDigits(integer) || fraction.empty() || !isAsciiDigits(fraction)) return std::nullopt;
    }
    const std::optional<std::int64_t> value = int64Value(integer);
    if (!value) return std::nullopt;
    std::string out = negative ? std::string(style.negative) : std::string();
    if (style.spellLeadingZeros && integer.size() > 1 && integer[0] == '0' && isAsciiDigits(integer) &&
        number.find('.') == std::string_view::npos)
        out += spell_digits_with(integer, style.digits);
    else
        out += style.speak(*value);
    out += style.point;
    out += spell_digits_with(fraction, style.digits);
    if (!suffix.empty()) {
        out.push_back(' ');
        out.append(suffix);
    }
    return out;
}

std::optional<std::string> lookup_trimmed(const WhitelistTable& table, std::string_view span) {
    const auto found = table.find(trim(span));
    if (found == table.end()) return std::nullopt;
    return std::string(found->second);
}

}  // namespace verbalith::tn
