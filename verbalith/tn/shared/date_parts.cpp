#include "verbalith/tn/shared/date_parts.hpp"

#include <algorithm>
#include <string>

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"

namespace verbalith::tn {

namespace {

// In calendar order: the month's number is its index plus one.
constexpr std::string_view MONTHS[] = {"january", "february", "march",     "april",   "may",      "june",
                                       "july",    "august",   "september", "october", "november", "december"};

std::string_view withoutTrailing(std::string_view text, std::string_view ending) {
    while (text.ends_with(ending)) text.remove_suffix(ending.size());
    return text;
}

}  // namespace

std::optional<std::uint32_t> uint32_digits(std::string_view digits) {
    if (digits.empty() || !isAsciiDigits(digits)) return std::nullopt;
    const std::optional<UInt128> value = parseUnsigned128(digits);
    if (!value || *value > UINT32_MAX) return std::nullopt;
    return static_cast<std::uint32_t>(*value);
}

std::optional<std::uint32_t> uint32_below(std::string_view digits, std::uint32_t limit) {
    const std::optional<std::uint32_t> value = uint32_digits(digits);
    if (!value || *value >= limit) return std::nullopt;
    return value;
}

std::optional<std::uint32_t> month_number(std::string_view name) {
    const auto found = std::find(std::begin(MONTHS), std::end(MONTHS), name);
    if (found == std::end(MONTHS)) return std::nullopt;
    return static_cast<std::uint32_t>(found - std::begin(MONTHS) + 1);
}

std::string_view without_day_suffixes(std::string_view text) {
    for (const std::string_view suffix : {"st", "nd", "rd", "th"}) text = withoutTrailing(text, suffix);
    return text;
}

std::optional<std::uint32_t> day_of_month(std::string_view text) {
    const std::optional<std::uint32_t> day = uint32_digits(without_day_suffixes(text));
    if (!day || *day < 1 || *day > 31) return std::nullopt;
    return day;
}

std::string_view year_text(std::string_view text) {
    while (!text.empty() && std::string_view(".,!?").find(text.back()) != std::string_view::npos) text.remove_suffix(1);
    return text;
}

std::optional<std::uint32_t> decade_value(std::string_view span) {
    if (span.size() != 5 || span[4] != 's') return std::nullopt;
    const std::optional<std::uint32_t> value = uint32_digits(span.substr(0, 4));
    if (!value || *value < 1000 || *value % 10 != 0) return std::nullopt;
    return value;
}

std::optional<std::array<std::string_view, 3>> numeric_date_parts(std::string_view span) {
    char separator = '/';
    if (span.find('/') == std::string_view::npos) {
        if (std::count(span.begin(), span.end(), '-') != 2) return std::nullopt;
        separator = '-';
    }
    const std::size_t first = span.find(separator);
    const std::size_t second = span.find(separator, first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    return std::array<std::string_view, 3>{span.substr(0, first), span.substr(first + 1, second - first - 1),
                                           span.substr(second + 1)};
}

std::optional<MonthDayYear> read_month_day_year(std::string_view span) {
    const std::string lowered = lowercase(span);
    const std::string_view text = lowered;
    std::optional<std::uint32_t> month;
    std::string_view rest;
    for (std::size_t k = 0; k < std::size(MONTHS) && !month; ++k) {
        if (!text.starts_with(MONTHS[k])) continue;
        rest = text.substr(MONTHS[k].size());
        if (!rest.empty() && (rest.front() == ' ' || rest.front() == ',')) month = static_cast<std::uint32_t>(k + 1);
    }
    if (!month) return std::nullopt;
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == ',')) rest.remove_prefix(1);
    if (rest.empty()) return std::nullopt;
    std::string_view dayText = rest;
    std::optional<std::string_view> yearPart;
    if (const std::size_t comma = rest.find(','); comma != std::string_view::npos) {
        dayText = rest.substr(0, comma);
        yearPart = trim(rest.substr(comma + 1));
    } else if (const std::size_t space = rest.find(' '); space != std::string_view::npos) {
        const std::string_view head = rest.substr(0, space);
        const std::string_view tail = year_text(rest.substr(space + 1));
        if (isAsciiDigits(without_day_suffixes(head)) && tail.size() == 4 && isAsciiDigits(tail)) {
            dayText = head;
            yearPart = tail;
        }
    }
    const std::optional<std::uint32_t> day = day_of_month(trim(dayText));
    if (!day) return std::nullopt;
    if (!yearPart) return MonthDayYear{*month, *day, std::nullopt};
    const std::string_view year = year_text(trim(*yearPart));
    if (year.empty()) return MonthDayYear{*month, *day, std::nullopt};
    // A year that is not a number would be dropped from the reading: decline.
    const std::optional<std::uint32_t> value = uint32_digits(year);
    if (!value) return std::nullopt;
    return MonthDayYear{*month, *day, value};
}

}  // namespace verbalith::tn
