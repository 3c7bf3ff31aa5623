#include "kestrune/tts/shared/english_numeric_dates.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "kestrune/shared/strict_integer.hpp"
#include "kestrune/tts/shared/match_rewrite.hpp"
#include "platform/unicode/regex.hpp"
#include "platform/unicode/text_search.hpp"
#include "verbalith/tn/en/date.hpp"
#include "verbalith/tn/en/number_words.hpp"

namespace kestrune::tts {
namespace {

using platform::unicode::Regex;

constexpr std::array<std::string_view, 12> months = {"January", "February", "March",     "April",   "May",      "June",
                                                     "July",    "August",   "September", "October", "November", "December"};

std::optional<int> number(std::string_view digits) {
    const auto value = parseStrictInteger(digits);
    if (!value || *value < 0 || *value > 9999) return std::nullopt;
    return static_cast<int>(*value);
}

// Verbalith's reading of a day and a month (and a year) in the dialect's words: "May 11" is
// "may eleventh", "11 May" "the eleventh of may".
std::optional<std::string> dateWords(int day, int month, std::string_view year, EnglishDialect dialect) {
    if (day < 1 || day > 31 || month < 1 || month > 12) return std::nullopt;
    const std::string name(months[static_cast<std::size_t>(month - 1)]);
    std::string written = dialect == EnglishDialect::british ? std::to_string(day) + " " + name
                                                             : name + " " + std::to_string(day);
    if (!year.empty()) written += (dialect == EnglishDialect::british ? " " : ", ") + std::string(year);
    auto words = verbalith::tn::en::date::parse(written);
    if (!words) return words;
    // The month as a name (the lexicons say "july" as no name).
    std::string lowered = name;
    lowered[0] = static_cast<char>(lowered[0] - 'A' + 'a');
    return platform::unicode::replacingBytes(platform::unicode::replacingBytes(*words, ",", ""), lowered, name);
}

// Day and month of two numbers in the dialect's order; the other order where only it fits
// (25/12 in American English, 12/25 in British).
std::optional<std::pair<int, int>> dayAndMonth(int first, int second, EnglishDialect dialect) {
    const bool british = dialect == EnglishDialect::british;
    const int day = british ? first : second, month = british ? second : first;
    if (month >= 1 && month <= 12 && day >= 1 && day <= 31) return std::pair{day, month};
    if (day >= 1 && day <= 12 && month >= 1 && month <= 31) return std::pair{month, day};
    return std::nullopt;
}

// A year of two digits as Verbalith reads it in a whole date: "26" twenty six, "05" zero five.
std::string shortYearWords(std::string_view year) {
    if (year.starts_with('0')) return verbalith::tn::en::spell_digits(year);
    return verbalith::tn::en::number_to_words(parseStrictInteger(year).value_or(0));
}

// Not "of" and "for", which come before fractions as often (a total of 3/4, for 1/2 price).
bool isDateCue(std::string_view word) {
    static constexpr std::string_view cues[] = {
        "on", "by", "until", "till", "from", "since", "due", "dated", "before", "after",
        "monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday",
        "mon", "tue", "tues", "wed", "thu", "thur", "thurs", "fri", "sat", "sun"};
    std::string lowered(word);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::find(std::begin(cues), std::end(cues), lowered) != std::end(cues);
}

}  // namespace

std::string EnglishNumericDates::spell(std::string_view text, EnglishDialect dialect) {
    if (text.find('/') == std::string_view::npos && text.find('.') == std::string_view::npos &&
        text.find('-') == std::string_view::npos)
        return std::string(text);
    // Day, month and year with one separator twice: 11/05/2026, 11.05.26, 11-05-2026.
    static const Regex full(
        R"((?<![\p{L}\p{N}./:-])([0-9]{1,2})([/.-])([0-9]{1,2})\2([0-9]{4}|[0-9]{2})(?![\p{L}\p{N}/:-]|[.,][0-9]))");
    std::string out = rewritingMatches(full, text, [&](const MatchGroups& g) -> std::optional<std::string> {
        // 1.10.12 and 10-12-14 are more likely versions and scores than dates.
        if (g[2] != "/" && g[4].size() != 4) return std::nullopt;
        const auto first = number(g[1]), second = number(g[3]);
        if (!first || !second) return std::nullopt;
        const auto date = dayAndMonth(*first, *second, dialect);
        if (!date) return std::nullopt;
        if (g[4].size() == 4) return dateWords(date->first, date->second, g[4], dialect);
        const auto words = dateWords(date->first, date->second, {}, dialect);
        if (!words) return std::nullopt;
        return *words + " " + shortYearWords(g[4]);
    });
    if (out.find('/') == std::string::npos) return out;
    // Day and month alone after a word that asks for a date: "on 11/05", "Friday 7/8", "from
    // 24/12 until 2/1"; a fraction anywhere else.
    static const Regex bare(
        R"((?<![\p{L}\p{N}])(\p{L}+),?[ ]+([0-9]{1,2})/([0-9]{1,2})(?![\p{L}\p{N}/:-]|[.,][0-9]))");
    return rewritingMatches(bare, out, [&](const MatchGroups& g) -> std::optional<std::string> {
        if (!isDateCue(g[1])) return std::nullopt;
        const auto first = number(g[2]), second = number(g[3]);
        if (!first || !second) return std::nullopt;
        const auto date = dayAndMonth(*first, *second, dialect);
        if (!date) return std::nullopt;
        const auto words = dateWords(date->first, date->second, {}, dialect);
        if (!words) return std::nullopt;
        const std::string_view whole = g[0];
        return std::string(whole.substr(0, whole.size() - g[2].size() - g[3].size() - 1)) + *words;
    });
}

}  // namespace kestrune::tts
