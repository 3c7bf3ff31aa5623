#include "verbalith/tn/hi/date.hpp"

#include <cstdint>
#include <vector>

#include "verbalith/core/text.hpp"
#include "verbalith/core/words.hpp"
#include "verbalith/tn/hi/number_words.hpp"
#include "verbalith/tn/shared/date_parts.hpp"

namespace verbalith::tn::hi::date {

namespace {

// Romanised Hindi month names in calendar order: month n is at index n - 1.
constexpr std::string_view MONTHS[] = {"janvari", "farvari", "march",    "aprail",  "mai",      "june",
                                       "julai",   "agast",   "sitambar", "aktubar", "navambar", "disambar"};

std::string spoken(std::uint32_t day, std::uint32_t month, std::optional<std::uint32_t> year) {
    std::string out = number_to_words(day) + " " + std::string(MONTHS[month - 1]);
    if (year) out += " " + number_to_words(*year);
    return out;
}

std::optional<std::string> decade(std::string_view span) {
    const std::optional<std::uint32_t> value = decade_value(span);
    if (!value) return std::nullopt;
    return number_to_words(*value) + " ka dashak";
}

std::optional<std::string> numeric(std::string_view span) {
    const auto parts = numeric_date_parts(span);
    if (!parts) return std::nullopt;
    const std::optional<std::uint32_t> day = uint32_digits((*parts)[0]);
    const std::optional<std::uint32_t> month = uint32_digits((*parts)[1]);
    const std::optional<std::uint32_t> year = uint32_digits((*parts)[2]);
    if (!day || !month || !year || *day < 1 || *day > 31 || *month < 1 || *month > 12) return std::nullopt;
    return spoken(*day, *month, *year);
}

// "10-20", "0-59", "1947-1950": a range between numbers of up to four digits without
// leading zeros; with one ("06-05", a score or a day and month) the two numbers are said
// one after the other. Seven digits ("123-4567") are left to the telephone tagger.
std::optional<std::string> hyphenated(std::string_view span) {
    const std::size_t hyphen = span.find('-');
    if (hyphen == std::string_view::npos) return std::nullopt;
    const std::string_view first = span.substr(0, hyphen), second = span.substr(hyphen + 1);
    if (first.empty() || second.empty() || first.size() > 4 || second.size() > 4) return std::nullopt;
    const std::optional<std::uint32_t> a = uint32_digits(first), b = uint32_digits(second);
    if (!a || !b) return std::nullopt;
    // Seven digits or more are a telephone number, unless they are two years.
    if (first.size() + second.size() >= 7 && !(first.size() == 4 && second.size() == 4)) return std::nullopt;
    const auto ledByZero = [](std::string_view digits) { return digits.size() > 1 && digits.front() == '0'; };
    const bool range = !ledByZero(first) && !ledByZero(second);
    return number_to_words(*a) + (range ? " se " : " ") + number_to_words(*b);
}

}  // namespace

std::optional<std::string> parse_day_month_year(std::string_view span) {
    const std::string lowered = lowercase(span);
    std::vector<std::string_view> tokens = splitWords(std::string_view(lowered));
    if (tokens.size() < 2 || tokens.size() > 3) return std::nullopt;
    const std::optional<std::uint32_t> day = day_of_month(tokens[0]);
    std::string_view monthName = tokens[1];
    while (monthName.ends_with(',')) monthName.remove_suffix(1);
    const std::optional<std::uint32_t> month = month_number(monthName);
    if (!day || !month) return std::nullopt;
    if (tokens.size() == 2) return spoken(*day, *month, std::nullopt);
    const std::string_view year = year_text(tokens[2]);
    if (year.size() != 4) return std::nullopt;
    const std::optional<std::uint32_t> value = uint32_digits(year);
    if (!value) return std::nullopt;
    return spoken(*day, *month, value);
}

std::optional<std::string> parse_month_day_year(std::string_view span) {
    const std::optional<MonthDayYear> date = read_month_day_year(span);
    if (!date) return std::nullopt;
    return spoken(date->day, date->month, date->year);
}

std::optional<std::string> parse(std::string_view span) {
    const std::string_view trimmed = trim(span);
    // Every reading below takes its day, year or range from ASCII digits; most windows hold none.
    if (trimmed.find_first_of("0123456789") == std::string_view::npos) return std::nullopt;
    if (std::optional<std::string> out = decade(trimmed)) return out;
    if (std::optional<std::string> out = parse_day_month_year(trimmed)) return out;
    if (std::optional<std::string> out = parse_month_day_year(trimmed)) return out;
    if (std::optional<std::string> out = hyphenated(trimmed)) return out;
    return numeric(trimmed);
}

}  // namespace verbalith::tn::hi::date
