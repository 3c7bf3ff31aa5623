#include "verbalith/tn/zh/date.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/tn/zh/number_words.hpp"

namespace verbalith::tn::zh::date {

namespace {

constexpr std::string_view yearMark = "\xE5\xB9\xB4";   // 年
constexpr std::string_view monthMark = "\xE6\x9C\x88";  // 月
constexpr std::string_view dayMark = "\xE6\x97\xA5";    // 日
constexpr std::string_view dayMarkSpoken = "\xE5\x8F\xB7";  // 号

// In calendar order: the month's number is its index plus one.
constexpr std::string_view MONTHS[] = {"january", "february", "march",     "april",   "may",      "june",
                                       "july",    "august",   "september", "october", "november", "december"};

std::optional<std::uint32_t> uint32Value(std::string_view digits) {
    if (digits.empty() || !isAsciiDigits(digits)) return std::nullopt;
    const std::optional<UInt128> value = parseUnsigned128(digits);
    if (!value || *value > UINT32_MAX) return std::nullopt;
    return static_cast<std::uint32_t>(*value);
}

std::string yearItem(std::string_view digits) {
    return spell_digits(digits) + " nian";
}

std::string monthItem(std::uint32_t month) {
    return number_to_words(month) + " yue";
}

std::string dayItem(std::uint32_t day) {
    return number_to_words(day) + " ri";
}

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) {
        if (!out.empty()) out.push_back(' ');
        out += item;
    }
    return out;
}

std::string_view withoutTrailing(std::string_view text, std::string_view ending) {
    while (text.ends_with(ending)) text.remove_suffix(ending.size());
    return text;
}

std::string_view withoutTrailingMarks(std::string_view text) {
    while (!text.empty() && std::string_view("!,.?").find(text.back()) != std::string_view::npos) text.remove_suffix(1);
    return text;
}

std::string_view withoutDaySuffixes(std::string_view text) {
    for (const std::string_view suffix : {"st", "nd", "rd", "th"}) text = withoutTrailing(text, suffix);
    return text;
}

std::optional<std::string> decade(std::string_view t) {
    if (t.size() != 5 || t[4] != 's') return std::nullopt;
    const std::optional<std::uint32_t> value = uint32Value(t.substr(0, 4));
    if (!value || *value < 1000 || *value % 10 != 0) return std::nullopt;
    return spell_digits(t.substr(0, 4)) + " nian dai";
}

// A part before a marker: empty says nothing, digits in [1, limit] give their value,
// anything else fails the date.
enum class Part { empty, value, unreadable };
Part readPart(std::string_view text, std::uint32_t limit, std::uint32_t& value) {
    if (text.empty()) return Part::empty;
    const std::optional<std::uint32_t> number = uint32Value(text);
    if (!number || *number < 1 || *number > limit) return Part::unreadable;
    value = *number;
    return Part::value;
}

std::optional<std::string> characterDate(std::string_view t) {
    if (t.find(yearMark) == std::string_view::npos && t.find(monthMark) == std::string_view::npos) return std::nullopt;
    std::vector<std::string> items;
    std::string_view rest = t;
    if (const std::size_t at = rest.find(yearMark); at != std::string_view::npos) {
        // Not trimmed: "2024 年" is no year.
        const std::string_view year = rest.substr(0, at);
        if (!year.empty()) {
            if (!isAsciiDigits(year)) return std::nullopt;
            items.push_back(yearItem(year));
        }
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
    return joined(items);
}

std::optional<std::string> englishMonthDate(std::string_view span) {
    const std::string lowered = lowercase(span);
    const std::string_view text = lowered;
    std::size_t month = 0;
    while (month < std::size(MONTHS)) {
        const std::string_view name = MONTHS[month];
        if (text.starts_with(name) && text.size() > name.size() && (text[name.size()] == ' ' || text[name.size()] == ',')) {
            break;
        }
        ++month;
    }
    if (month == std::size(MONTHS)) return std::nullopt;
    std::string_view rest = text.substr(MONTHS[month].size());
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == ',')) rest.remove_prefix(1);
    if (rest.empty()) return std::nullopt;
    std::string_view dayPart = rest;
    std::optional<std::string_view> yearPart;
    if (const std::size_t comma = rest.find(','); comma != std::string_view::npos) {
        dayPart = rest.substr(0, comma);
        yearPart = trim(rest.substr(comma + 1));
    } else if (const std::size_t space = rest.find(' '); space != std::string_view::npos) {
        const std::string_view head = rest.substr(0, space);
        const std::string_view tail = withoutTrailingMarks(rest.substr(space + 1));
        if (isAsciiDigits(withoutDaySuffixes(head)) && tail.size() == 4 && isAsciiDigits(tail)) {
            dayPart = head;
            yearPart = tail;
        }
    }
    const std::optional<std::uint32_t> day = uint32Value(withoutDaySuffixes(trim(dayPart)));
    if (!day || *day < 1 || *day > 31) return std::nullopt;
    std::vector<std::string> items;
    if (yearPart) {
        const std::string_view year = withoutTrailingMarks(trim(*yearPart));
        if (!year.empty()) {
            // A year that is not a number would be dropped from the reading: decline.
            if (!isAsciiDigits(year)) return std::nullopt;
            items.push_back(yearItem(year));
        }
    }
    items.push_back(monthItem(static_cast<std::uint32_t>(month + 1)));
    items.push_back(dayItem(*day));
    return joined(items);
}

std::optional<std::string> numericDate(std::string_view t) {
    char separator = '/';
    if (t.find('/') == std::string_view::npos) {
        if (std::count(t.begin(), t.end(), '-') != 2) return std::nullopt;
        separator = '-';
    }
    std::vector<std::string_view> parts;
    std::size_t begin = 0;
    while (true) {
        const std::size_t end = t.find(separator, begin);
        parts.push_back(t.substr(begin, end - begin));
        if (end == std::string_view::npos) break;
        begin = end + 1;
    }
    if (parts.size() != 3) return std::nullopt;
    const bool yearFirst = parts[0].size() == 4;
    const std::optional<std::uint32_t> year = uint32Value(yearFirst ? parts[0] : parts[2]);
    const std::optional<std::uint32_t> month = uint32Value(parts[1]);
    const std::optional<std::uint32_t> day = uint32Value(yearFirst ? parts[2] : parts[0]);
    if (!year || !month || !day || *month < 1 || *month > 12 || *day < 1 || *day > 31) return std::nullopt;
    return joined({yearItem(std::to_string(*year)), monthItem(*month), dayItem(*day)});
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
