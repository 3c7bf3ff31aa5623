#include "verbalith/tn/en/date.hpp"

#include <algorithm>
#include <vector>

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/core/words.hpp"
#include "verbalith/tn/en/number_words.hpp"

namespace verbalith::tn::en {

namespace {

constexpr const char* months[] = {"january", "february", "march",     "april",   "may",      "june",
                                  "july",    "august",   "september", "october", "november", "december"};
constexpr const char* dayOrdinals[] = {
    "first",         "second",        "third",        "fourth",       "fifth",        "sixth",
    "seventh",       "eighth",        "ninth",        "tenth",        "eleventh",     "twelfth",
    "thirteenth",    "fourteenth",    "fifteenth",    "sixteenth",    "seventeenth",  "eighteenth",
    "nineteenth",    "twentieth",     "twenty first", "twenty second", "twenty third", "twenty fourth",
    "twenty fifth",  "twenty sixth",  "twenty seventh", "twenty eighth", "twenty ninth", "thirtieth",
    "thirty first"};

std::string ordinalWord(std::uint32_t day) {
    return dayOrdinals[day - 1];
}

// An optional "+", then ASCII digits that fit 32 bits.
std::optional<std::uint32_t> readUnsigned(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty() || !isAsciiDigits(text)) return std::nullopt;
    const std::optional<UInt128> value = parseUnsigned128(text);
    if (!value || *value > UINT32_MAX) return std::nullopt;
    return static_cast<std::uint32_t>(*value);
}

std::string yearTail(std::uint32_t lo) {
    return lo >= 10 ? number_to_words(lo) : "oh " + number_to_words(lo);
}

std::optional<std::string> yearField(std::string_view text) {
    if (!isAsciiDigits(text)) return std::nullopt;
    if (text.size() == 4) return verbalize_year(*readUnsigned(text));
    if (text.size() == 2) return text[0] == '0' ? spell_digits(text) : number_to_words(*readUnsigned(text));
    return std::nullopt;
}

std::optional<std::string> pluralDecade(std::string_view word) {
    static constexpr std::pair<std::string_view, std::string_view> plurals[] = {
        {"ten", "tens"},       {"twenty", "twenties"}, {"thirty", "thirties"}, {"forty", "forties"},
        {"fifty", "fifties"},  {"sixty", "sixties"},   {"seventy", "seventies"}, {"eighty", "eighties"},
        {"ninety", "nineties"}, {"hundred", "hundreds"}, {"thousand", "thousands"}};
    for (const auto& [singular, plural] : plurals) {
        if (word == singular) return std::string(plural);
    }
    return std::nullopt;
}

std::optional<std::string> parseWordDate(std::string_view text) {
    // A dash joins a date's fields ("31-May-2007"); one standing at an end belongs to
    // a range ("Apr 1 - May 31"), which would lose its "to" here.
    if (text.starts_with('-') || text.ends_with('-')) return std::nullopt;
    std::string spaced(text);
    for (char& c : spaced) {
        if (c == ',' || c == '-') c = ' ';
    }
    const std::vector<std::string_view> parts = splitWords(spaced);
    if (parts.size() != 2 && parts.size() != 3) return std::nullopt;
    std::optional<std::string> year;
    if (parts.size() == 3) {
        std::string_view field = trim(parts[2]);
        while (field.ends_with('.')) field.remove_suffix(1);
        if (field.size() != 4 || !isAsciiDigits(field)) return std::nullopt;
        year = verbalize_year(*readUnsigned(field));
    }
    std::string date;
    if (const std::optional<std::string> month = parse_month(parts[0])) {
        const std::optional<std::uint32_t> day = parse_day(parts[1]);
        if (!day) return std::nullopt;
        date = *month + " " + ordinalWord(*day);
    } else {
        // A comma after a number before a month ends a list ("1 to 12, January to
        // December", "Version 2, June 1991"): a day is written against its month.
        if (text.substr(0, static_cast<std::size_t>(parts[1].data() - spaced.data())).find(',') != std::string_view::npos) return std::nullopt;
        const std::optional<std::uint32_t> day = parse_day(parts[0]);
        const std::optional<std::string> second = parse_month(parts[1]);
        if (!day || !second) return std::nullopt;
        date = "the " + ordinalWord(*day) + " of " + *second;
    }
    if (!year) return date;
    return date + (text.find(',') != std::string_view::npos ? ", " : " ") + *year;
}

std::optional<std::string> decade(std::string_view span) {
    std::string copy(span);
    if (copy.size() >= 2 && copy.ends_with(" s")) copy.erase(copy.size() - 2, 1);
    if (copy.size() < 2 || copy.back() != 's') return std::nullopt;
    std::string_view body(copy);
    body.remove_suffix(1);
    if (body.starts_with('\'')) body.remove_prefix(1);
    if ((body.size() != 2 && body.size() != 4) || !isAsciiDigits(body)) return std::nullopt;
    const std::uint32_t value = *readUnsigned(body);
    if (body.size() == 2 && value % 10 == 0) return pluralDecade(number_to_words(value));
    if (body.size() == 4 && value >= 1000 && value % 10 == 0) {
        const std::string yearWords = verbalize_year(value);
        const std::vector<std::string_view> parts = splitWords(yearWords);
        const std::optional<std::string> plural = pluralDecade(parts.back());
        if (!plural) return std::nullopt;
        std::string out;
        for (std::size_t i = 0; i + 1 < parts.size(); ++i) out += std::string(parts[i]) + " ";
        return out + *plural;
    }
    return std::nullopt;
}

std::optional<std::string> numericDate(std::string_view span) {
    const auto count = [&](char c) { return std::count(span.begin(), span.end(), c); };
    char separator = 0;
    if (count('/') == 2) {
        separator = '/';
    } else if (count('-') == 2) {
        separator = '-';
    } else if (count('.') == 2) {
        separator = '.';
    } else {
        return std::nullopt;
    }
    const std::size_t first = span.find(separator);
    const std::size_t second = span.find(separator, first + 1);
    const std::string_view a = trim(span.substr(0, first));
    const std::string_view b = trim(span.substr(first + 1, second - first - 1));
    const std::string_view c = trim(span.substr(second + 1));
    if (const std::optional<std::string> month = parse_month(a)) {
        const std::optional<std::uint32_t> day = parse_day(b);
        const std::optional<std::string> year = yearField(c);
        if (!day || !year) return std::nullopt;
        return *month + " " + ordinalWord(*day) + " " + *year;
    }
    if (a.size() == 4) {
        const std::optional<std::uint32_t> year = readUnsigned(a);
        const std::optional<std::uint32_t> month = readUnsigned(b);
        const std::optional<std::uint32_t> day = parse_day(c);
        if (!year || !month || *month < 1 || *month > 12 || !day) return std::nullopt;
        return std::string(months[*month - 1]) + " " + ordinalWord(*day) + " " + verbalize_year(*year);
    }
    const std::optional<std::string> year = yearField(c);
    const std::optional<std::uint32_t> x = readUnsigned(a);
    const std::optional<std::uint32_t> y = readUnsigned(b);
    if (!year || !x || !y) return std::nullopt;
    if (*x >= 13 && *y != 0) {
        if (*x > 31 || *y > 12) return std::nullopt;
        return "the " + ordinalWord(*x) + " of " + months[*y - 1] + " " + *year;
    }
    if (*x < 1 || *x > 12 || *y < 1 || *y > 31) return std::nullopt;
    return std::string(months[*x - 1]) + " " + ordinalWord(*y) + " " + *year;
}

std::optional<std::string> quarter(std::string_view span) {
    const std::size_t q = span.find_first_of("Qq");
    if (q == std::string_view::npos) return std::nullopt;
    const std::optional<std::uint32_t> number = readUnsigned(trim(span.substr(0, q)));
    const std::string_view year = trim(span.substr(q + 1));
    if (!number || *number < 1 || *number > 4) return std::nullopt;
    if ((year.size() != 2 && year.size() != 4) || !isAsciiDigits(year)) return std::nullopt;
    return "the " + ordinalWord(*number) + " quarter of " + verbalize_year(*readUnsigned(year));
}

std::optional<std::string> era(std::string_view span) {
    const std::size_t space = span.rfind(' ');
    if (space == std::string_view::npos) return std::nullopt;
    std::string word;
    for (const char c : trim(span.substr(space + 1))) {
        if (c != '.') word.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    }
    if (word != "AD" && word != "BC") return std::nullopt;
    const std::string_view number = trim(span.substr(0, space));
    if (number.empty() || !isAsciiDigits(number)) return std::nullopt;
    const std::optional<std::uint32_t> year = readUnsigned(number);
    if (!year) return std::nullopt;
    return verbalize_year(*year) + " " + word;
}

std::optional<std::string> bareYear(std::string_view span) {
    if (span.size() != 4 || !isAsciiDigits(span)) return std::nullopt;
    const std::uint32_t year = *readUnsigned(span);
    if (year < 1000 || year > 2099 || year % 100 == 0) return std::nullopt;
    return verbalize_year(year);
}

}  // namespace

std::optional<std::string> parse_month(std::string_view text) {
    std::string_view trimmed = trim(text);
    while (trimmed.ends_with('.')) trimmed.remove_suffix(1);
    const std::string lowered = lowercase(trimmed);
    if (lowered == "sept") return std::string("september");
    for (const char* month : months) {
        const std::string_view name = month;
        if (lowered == name || lowered == name.substr(0, 3)) return std::string(name);
    }
    return std::nullopt;
}

std::optional<std::uint32_t> parse_day(std::string_view text) {
    std::string_view day = trim(text);
    for (const std::string_view suffix : {"st", "nd", "rd", "th"}) {
        while (day.ends_with(suffix)) day.remove_suffix(suffix.size());
    }
    if (day.empty() || !isAsciiDigits(day)) return std::nullopt;
    const std::optional<std::uint32_t> value = readUnsigned(day);
    if (!value || *value < 1 || *value > 31) return std::nullopt;
    return value;
}

std::string verbalize_year(std::uint32_t y) {
    const std::uint32_t lo = y % 100;
    if (y == 0) return "zero";
    if (y < 100) return number_to_words(y);
    if (y <= 999) return lo == 0 ? number_to_words(y / 100) + " hundred" : number_to_words(y / 100) + " " + yearTail(lo);
    if (lo == 0) {
        return y % 1000 == 0 ? number_to_words(y / 1000) + " thousand" : number_to_words(y / 100) + " hundred";
    }
    if (y >= 2001 && y <= 2009) return "two thousand " + number_to_words(lo);
    return number_to_words(y / 100) + " " + yearTail(lo);
}

}  // namespace verbalith::tn::en

namespace verbalith::tn::en::date {

std::optional<std::string> parse(std::string_view span) {
    const std::string_view trimmed = trim(span);
    // Every reading below says a day, a year or a quarter written in digits.
    if (!hasAsciiDigit(trimmed)) return std::nullopt;
    // ", 09 May 2007" after "Wed": the comma is the sentence's, which a spoken date
    // would drop and glue the word before to it ("Wedthe ninth of may").
    if (trimmed.starts_with(',')) return std::nullopt;
    if (std::optional<std::string> out = decade(trimmed)) return out;
    if (trimmed.starts_with("the ")) {
        std::optional<std::string> out = parseWordDate(trimmed.substr(4));
        if (out && out->starts_with("the ")) return out;
    }
    if (std::optional<std::string> out = parseWordDate(trimmed)) return out;
    if (std::optional<std::string> out = numericDate(trimmed)) return out;
    if (std::optional<std::string> out = quarter(trimmed)) return out;
    if (std::optional<std::string> out = era(trimmed)) return out;
    return bareYear(trimmed);
}

}  // namespace verbalith::tn::en::date
