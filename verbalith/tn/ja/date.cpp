#include "verbalith/tn/ja/date.hpp"

#include "verbalith/core/text.hpp"
#include "verbalith/tn/ja/number_words.hpp"
#include "verbalith/tn/shared/date_parts.hpp"

namespace verbalith::tn::ja::date {

namespace {

constexpr std::string_view nen = "\xE5\xB9\xB4";    // 年
constexpr std::string_view gatsu = "\xE6\x9C\x88";  // 月
constexpr std::string_view nichi = "\xE6\x97\xA5";  // 日

std::string fullDate(std::uint32_t year, std::uint32_t month, std::uint32_t day) {
    return number_to_words(year) + " nen " + month_to_romaji(month) + " " + day_to_romaji(day);
}

std::optional<std::uint32_t> monthValue(std::string_view digits) {
    const std::optional<std::uint32_t> month = uint32_digits(digits);
    if (!month || *month < 1 || *month > 12) return std::nullopt;
    return month;
}

std::optional<std::uint32_t> dayValue(std::string_view digits) {
    const std::optional<std::uint32_t> day = uint32_digits(digits);
    if (!day || *day < 1 || *day > 31) return std::nullopt;
    return day;
}

std::optional<std::string> decade(std::string_view span) {
    const std::optional<std::uint32_t> value = decade_value(span);
    if (!value) return std::nullopt;
    return number_to_words(*value) + " nen dai";
}

// "2024年3月15日": the year before 年 and the month before 月 as written, the day up
// to 日 (nothing may follow it) or, without 日, the trimmed rest.
std::optional<std::string> parse_japanese_date(std::string_view span) {
    const std::size_t yearEnd = span.find(nen);
    if (yearEnd == std::string_view::npos) return std::nullopt;
    const std::optional<std::uint32_t> year = uint32_digits(span.substr(0, yearEnd));
    const std::string_view afterYear = span.substr(yearEnd + nen.size());
    const std::size_t monthEnd = afterYear.find(gatsu);
    if (!year || monthEnd == std::string_view::npos) return std::nullopt;
    const std::optional<std::uint32_t> month = monthValue(afterYear.substr(0, monthEnd));
    const std::string_view afterMonth = afterYear.substr(monthEnd + gatsu.size());
    std::string_view dayText = trim(afterMonth);
    if (const std::size_t dayEnd = afterMonth.find(nichi); dayEnd != std::string_view::npos) {
        if (dayEnd + nichi.size() != afterMonth.size()) return std::nullopt;
        dayText = afterMonth.substr(0, dayEnd);
    }
    const std::optional<std::uint32_t> day = dayValue(dayText);
    if (!month || !day) return std::nullopt;
    return fullDate(*year, *month, *day);
}

std::optional<std::string> parse_english_month_date(std::string_view span) {
    // The date opens with an English month's name: any other window is not lowercased.
    const char first = span.empty() ? '\0' : span[0];
    if (!((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z'))) return std::nullopt;
    const std::optional<MonthDayYear> date = read_month_day_year(span);
    if (!date) return std::nullopt;
    if (date->year) return fullDate(*date->year, date->month, date->day);
    return month_to_romaji(date->month) + " " + day_to_romaji(date->day);
}

std::optional<std::string> numeric(std::string_view span) {
    const auto parts = numeric_date_parts(span);
    if (!parts) return std::nullopt;
    const std::optional<std::uint32_t> year = uint32_digits((*parts)[0]);
    const std::optional<std::uint32_t> month = monthValue((*parts)[1]);
    const std::optional<std::uint32_t> day = dayValue((*parts)[2]);
    if (!year || *year < 32 || !month || !day) return std::nullopt;
    return fullDate(*year, *month, *day);
}

}  // namespace

std::string month_to_romaji(std::uint32_t month) {
    return number_to_words(month) + " gatsu";
}

std::string day_to_romaji(std::uint32_t day) {
    static constexpr std::string_view firstTen[] = {"tsuitachi", "futsuka", "mikka",  "yokka",    "itsuka",
                                                    "muika",     "nanoka",  "youka", "kokonoka", "tooka"};
    if (day >= 1 && day <= 10) return std::string(firstTen[day - 1]);
    if (day == 14) return "juu yokka";
    if (day == 20) return "hatsuka";
    if (day == 24) return "ni juu yokka";
    return number_to_words(day) + " nichi";
}

std::optional<std::string> parse(std::string_view span) {
    const std::string_view trimmed = trim(span);
    if (trimmed.empty()) return std::nullopt;
    if (std::optional<std::string> out = decade(trimmed)) return out;
    if (std::optional<std::string> out = parse_japanese_date(trimmed)) return out;
    if (std::optional<std::string> out = parse_english_month_date(trimmed)) return out;
    return numeric(trimmed);
}

}  // namespace verbalith::tn::ja::date
