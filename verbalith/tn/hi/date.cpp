#include "verbalith/tn/hi/date.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/tn/hi/number_words.hpp"
#include "verbalith/tn/shared/number_taggers.hpp"

namespace verbalith::tn::hi::date {

namespace {

struct Month {
    std::string_view english;
    std::string_view spoken;
};
// In calendar order: the month's number is its index plus one.
constexpr Month MONTHS[] = {
    {"january", "janvari"}, {"february", "farvari"}, {"march", "march"},        {"april", "aprail"},
    {"may", "mai"},         {"june", "june"},        {"july", "julai"},         {"august", "agast"},
    {"september", "sitambar"}, {"october", "aktubar"}, {"november", "navambar"}, {"december", "disambar"},
};

const Month* monthNamed(std::string_view name) {
    for (const Month& month : MONTHS) {
        if (month.english == name) return &month;
    }
    return nullptr;
}

std::string_view withoutTrailing(std::string_view text, std::string_view ending) {
    while (text.ends_with(ending)) text.remove_suffix(ending.size());
    return text;
}

std::string_view withoutTrailingMarks(std::string_view text, std::string_view marks) {
    while (!text.empty() && marks.find(text.back()) != std::string_view::npos) text.remove_suffix(1);
    return text;
}

std::string_view withoutDaySuffixes(std::string_view text) {
    for (const std::string_view suffix : {"st", "nd", "rd", "th"}) text = withoutTrailing(text, suffix);
    return text;
}

// A day text without its suffixes: digits worth 1 to 31.
std::optional<std::int64_t> dayValue(std::string_view text) {
    const std::optional<std::int64_t> day = parse_int64_digits(withoutDaySuffixes(text));
    if (!day || *day < 1 || *day > 31) return std::nullopt;
    return day;
}

std::string_view yearText(std::string_view text) {
    return withoutTrailingMarks(text, ".,!?");
}

std::optional<std::uint32_t> uint32Value(std::string_view digits) {
    if (digits.empty() || !isAsciiDigits(digits)) return std::nullopt;
    const std::optional<UInt128> value = parseUnsigned128(digits);
    if (!value || *value > UINT32_MAX) return std::nullopt;
    return static_cast<std::uint32_t>(*value);
}

std::string spoken(std::int64_t day, const Month& month, std::optional<std::uint32_t> year) {
    std::string out = number_to_words(day) + " " + std::string(month.spoken);
    if (year) out += " " + number_to_words(*year);
    return out;
}

std::optional<std::string> decade(std::string_view span) {
    if (span.size() != 5 || span[4] != 's') return std::nullopt;
    const std::optional<std::uint32_t> value = uint32Value(span.substr(0, 4));
    if (!value || *value < 1000 || *value % 10 != 0) return std::nullopt;
    return number_to_words(*value) + " ka dashak";
}

std::optional<std::string> numeric(std::string_view span) {
    char separator = '/';
    if (span.find('/') == std::string_view::npos) {
        if (std::count(span.begin(), span.end(), '-') != 2) return std::nullopt;
        separator = '-';
    }
    const std::size_t first = span.find(separator);
    const std::size_t second = span.find(separator, first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    const std::optional<std::uint32_t> day = uint32Value(span.substr(0, first));
    const std::optional<std::uint32_t> month = uint32Value(span.substr(first + 1, second - first - 1));
    const std::optional<std::uint32_t> year = uint32Value(span.substr(second + 1));
    if (!day || !month || !year || *day < 1 || *day > 31 || *month < 1 || *month > 12) return std::nullopt;
    return spoken(*day, MONTHS[*month - 1], *year);
}

}  // namespace

std::optional<std::string> parse_day_month_year(std::string_view span) {
    const std::string lowered = lowercase(span);
    std::vector<std::string_view> tokens;
    forEachWord(std::string_view(lowered), [&](std::string_view word) { tokens.push_back(word); });
    if (tokens.size() < 2 || tokens.size() > 3) return std::nullopt;
    const std::optional<std::int64_t> day = dayValue(tokens[0]);
    const Month* month = monthNamed(withoutTrailing(tokens[1], ","));
    if (!day || !month) return std::nullopt;
    if (tokens.size() == 2) return spoken(*day, *month, std::nullopt);
    const std::string_view year = yearText(tokens[2]);
    if (year.size() != 4) return std::nullopt;
    const std::optional<std::uint32_t> value = uint32Value(year);
    if (!value) return std::nullopt;
    return spoken(*day, *month, value);
}

std::optional<std::string> parse_month_day_year(std::string_view span) {
    const std::string lowered = lowercase(span);
    const std::string_view text = lowered;
    const Month* month = nullptr;
    for (const Month& candidate : MONTHS) {
        if (!text.starts_with(candidate.english)) continue;
        const std::string_view after = text.substr(candidate.english.size());
        if (after.empty() || after.front() == ' ' || after.front() == ',') {
            month = &candidate;
            break;
        }
    }
    if (!month) return std::nullopt;
    std::string_view rest = text.substr(month->english.size());
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == ',')) rest.remove_prefix(1);
    if (rest.empty()) return std::nullopt;
    std::string_view dayText = rest;
    std::optional<std::string_view> yearPart;
    if (const std::size_t comma = rest.find(','); comma != std::string_view::npos) {
        dayText = rest.substr(0, comma);
        yearPart = trim(rest.substr(comma + 1));
    } else if (const std::size_t space = rest.find(' '); space != std::string_view::npos) {
        const std::string_view head = rest.substr(0, space);
        const std::string_view tail = yearText(rest.substr(space + 1));
        if (isAsciiDigits(withoutDaySuffixes(head)) && tail.size() == 4 && isAsciiDigits(tail)) {
            dayText = head;
            yearPart = tail;
        }
    }
    const std::optional<std::int64_t> day = dayValue(trim(dayText));
    if (!day) return std::nullopt;
    if (!yearPart) return spoken(*day, *month, std::nullopt);
    const std::string_view year = yearText(trim(*yearPart));
    if (year.empty()) return spoken(*day, *month, std::nullopt);
    // A year that is not a number would be dropped from the reading: decline.
    const std::optional<std::uint32_t> value = uint32Value(year);
    if (!value) return std::nullopt;
    return spoken(*day, *month, value);
}

std::optional<std::string> parse(std::string_view span) {
    const std::string_view trimmed = trim(span);
    if (trimmed.empty()) return std::nullopt;
    if (std::optional<std::string> out = decade(trimmed)) return out;
    if (std::optional<std::string> out = parse_day_month_year(trimmed)) return out;
    if (std::optional<std::string> out = parse_month_day_year(trimmed)) return out;
    return numeric(trimmed);
}

}  // namespace verbalith::tn::hi::date
