#include "verbalith/tn/zh/date.hpp"

#include <cstdint>
#include <vector>

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/tn/shared/date_parts.hpp"
#include "verbalith/tn/zh/number_words.hpp"

namespace verbalith::tn::zh::date {

namespace {

constexpr std::string_view yearMark = "\xE5\xB9\xB4";   // 年
constexpr std::string_view monthMark = "\xE6\x9C\x88";  // 月
constexpr std::string_view dayMark = "\xE6\x97\xA5";    // 日
constexpr std::string_view dayMarkSpoken = "\xE5\x8F\xB7";  // 号

std::string yearItem(std::string_view digits) {
    return spell_digits(digits) + " nian";
}

std::string monthItem(std::uint32_t month) {
    return number_to_words(month) + " yue";
}

std::string dayItem(std::uint32_t day) {
    return number_to_words(day) + " ri";
}

std::optional<std::string> decade(std::string_view t) {
    if (!decade_value(t)) return std::nullopt;
    return spell_digits(t.substr(0, 4)) + " nian dai";
}

// A part before a marker: empty says nothing, digits in [1, limit] give their value,
// anything else fails the date.
enum class Part { empty, value, unreadable };
Part readPart(std::string_view text, std::uint32_t limit, std::uint32_t& value) {
    if (text.empty()) return Part::empty;
    const std::optional<std::uint32_t> number = uint32_digits(text);
    if (!number || *number < 1 || *number > limit) return Part::unreadable;
    value = *number;
    return Part::value;
}

std::optional<std::string> characterDate(std::string_view t) {
    if (t.find(yearMark) == std::string_view::npos && t.find(monthMark) == std::string_view::npos) return std::nullopt;
    std::vector<std::string> items;
    std::string_view rest = t;
    if (const std::size_t at = rest.find(yearMark); at != std::string_view::npos) {
        // Not trimmed: "2024 年" is no year. A 年 with no year before it would go
        // unspoken ("2024 年 3 月" is read in its windows: "年 3" holds no date).
        const std::string_view year = rest.substr(0, at);
        if (year.empty() || !isAsciiDigits(year)) return std::nullopt;
        items.push_back(yearItem(year));
        rest = rest.substr(at + yearMark.size());
    }
    if (const std::size_t at = rest.find(monthMark); at != std::string_view::npos) {
        std::uint32_t month = 0;
        const Part part = readPart(trim(rest.substr(0, at)), 12, month);
        if (part == Part::unreadable) return std::nullopt;
        if (part == Part::value) items.push_back(monthItem(month));
        rest = rest.substr(at + monthMark.size());
    } else if (t.find(monthMark) != std::string_view::npos) {
        return std::nullopt;  // the only 月 stood before 年
    }
    std::size_t marker = rest.find(dayMark);
    std::size_t markerSize = dayMark.size();
    if (marker == std::string_view::npos) {
        marker = rest.find(dayMarkSpoken);
        markerSize = dayMarkSpoken.size();
    }
    std::string_view day = rest;
    // A day set apart without its 日 is a number of its own: in "1 月 1 日起" the 日 is
    // glued to the word after it, which another window holds.
    if (marker == std::string_view::npos && rest.starts_with(' ') && !trim(rest).empty()) return std::nullopt;
    if (marker != std::string_view::npos) {
        // Nothing may follow the day: it would go unspoken.
        if (!trim(rest.substr(marker + markerSize)).empty()) return std::nullopt;
        day = rest.substr(0, marker);
    }
    std::uint32_t dayValue = 0;
    const Part part = readPart(trim(day), 31, dayValue);
    if (part == Part::unreadable) return std::nullopt;
    if (part == Part::value) items.push_back(dayItem(dayValue));
    if (items.empty()) return std::nullopt;
    return join_spoken(items);
}

std::optional<std::string> englishMonthDate(std::string_view t) {
    // The date opens with an English month's name: any other window is not lowercased.
    const char first = t.empty() ? '\0' : t[0];
    if (!((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z'))) return std::nullopt;
    const std::optional<MonthDayYear> date = read_month_day_year(t);
    if (!date) return std::nullopt;
    std::vector<std::string> items;
    if (date->year) items.push_back(yearItem(std::to_string(*date->year)));
    items.push_back(monthItem(date->month));
    items.push_back(dayItem(date->day));
    return join_spoken(items);
}

std::optional<std::string> numericDate(std::string_view t) {
    const auto parts = numeric_date_parts(t);
    if (!parts) return std::nullopt;
    const bool yearFirst = (*parts)[0].size() == 4;
    const std::optional<std::uint32_t> year = uint32_digits((*parts)[yearFirst ? 0 : 2]);
    const std::optional<std::uint32_t> month = uint32_digits((*parts)[1]);
    const std::optional<std::uint32_t> day = uint32_digits((*parts)[yearFirst ? 2 : 0]);
    if (!year || !month || !day || *month < 1 || *month > 12 || *day < 1 || *day > 31) return std::nullopt;
    return join_spoken({yearItem(std::to_string(*year)), monthItem(*month), dayItem(*day)});
}

}  // namespace

std::optional<std::string> parse(std::string_view span) {
    const std::string_view trimmed = trim(span);
    if (trimmed.empty()) return std::nullopt;
    if (std::optional<std::string> out = decade(trimmed)) return out;
    if (std::optional<std::string> out = characterDate(trimmed)) return out;
    if (std::optional<std::string> out = englishMonthDate(trimmed)) return out;
    return numericDate(trimmed);
}

}  // namespace verbalith::tn::zh::date
