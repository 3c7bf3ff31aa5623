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
#include "verbalith/tn/en/sentence_context.hpp"
#include "platform/unicode/normalization.hpp"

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

bool isDateCue(std::string_view word) {
    static constexpr std::string_view cues[] = {
        "on", "by", "until", "till", "from", "since", "due", "before", "after", "born", "expires", "date", "dated",
        "monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday",
        "mon", "tue", "tues", "wed", "thu", "thur", "thurs", "fri", "sat", "sun"};
    const std::string lowered = platform::unicode::asciiLowercased(word);
    return std::find(std::begin(cues), std::end(cues), lowered) != std::end(cues);
}

// "of" and "for" come before fractions as often as before dates (for 3/4 of the price, for 1/2
// price): a date after them where Verbalith's reader takes one.
bool isWeakDateCue(std::string_view word) {
    const std::string lowered = platform::unicode::asciiLowercased(word);
    return lowered == "of" || lowered == "for";
}

// The word after a position of the text, lower-cased; empty when a mark or the end comes first.
std::string wordAfter(std::string_view text, std::size_t at) {
    while (at < text.size() && text[at] == ' ') ++at;
    std::size_t end = at;
    while (end < text.size() && ((text[end] >= 'a' && text[end] <= 'z') || (text[end] >= 'A' && text[end] <= 'Z'))) ++end;
    return platform::unicode::asciiLowercased(text.substr(at, end - at));
}

// Words before numbers that count or name things other than days: "version 1.10.12", "pages
// 10-12-14", "score 10-12-14".
bool isNumberingCue(std::string_view word) {
    static constexpr std::string_view cues[] = {
        "version", "versions", "release", "releases", "build", "builds", "kernel", "firmware", "update",
        "upgrade", "patch", "v", "ver", "page", "pages", "pp", "chapter", "chapters", "verse", "verses",
        "line", "lines", "section", "sections", "score", "scores", "scored", "won", "lost", "row", "rows",
        "step", "steps", "item", "items", "exercise", "exercises", "figure", "figures", "table", "tables"};
    const std::string lowered = platform::unicode::asciiLowercased(word);
    return std::find(std::begin(cues), std::end(cues), lowered) != std::end(cues);
}

// A number as Verbalith reads it in a version or as a year of two digits: "05" zero five,
// "12" twelve.
std::string partWords(std::string_view digits) {
    if (digits.size() > 1 && digits.starts_with('0')) return verbalith::tn::en::spell_digits(digits);
    return verbalith::tn::en::number_to_words(parseStrictInteger(digits).value_or(0));
}

// Three numbers that are no date: a version's parts with "point" (one point ten point twelve),
// a range's or score's with hyphens as they are written (ten-twelve-fourteen).
std::string numberedParts(std::string_view separator, const std::array<std::string_view, 3>& parts) {
    const std::string joint = separator == "." ? " point " : "-";
    return partWords(parts[0]) + joint + partWords(parts[1]) + joint + partWords(parts[2]);
}

// Whether a number with two points stands in the text (1.2.3): the searches for one are skipped
// in the text that has none.
bool hasTwoPointNumber(std::string_view text) {
    const auto digit = [&](std::size_t k) { return k < text.size() && text[k] >= '0' && text[k] <= '9'; };
    for (std::size_t at = text.find('.'); at != std::string_view::npos; at = text.find('.', at + 1)) {
        if (at == 0 || !digit(at - 1) || !digit(at + 1)) continue;
        std::size_t k = at + 1;
        while (digit(k)) ++k;
        if (k < text.size() && text[k] == '.' && digit(k + 1)) return true;
    }
    return false;
}

// Whether a digit, a separator, digits, the same separator and a digit stand in the text
// (11/05/2026, 1.2.24): what every full date holds; the search for one is skipped in the text
// that has none. With `once`, a digit on either side of a slash is enough (11/05).
bool hasDateShape(std::string_view text, bool once = false) {
    const auto digit = [&](std::size_t k) { return k < text.size() && text[k] >= '0' && text[k] <= '9'; };
    const std::string_view separators = once ? "/" : "/.-";
    for (std::size_t at = text.find_first_of(separators); at != std::string_view::npos;
         at = text.find_first_of(separators, at + 1)) {
        if (at == 0 || !digit(at - 1) || !digit(at + 1)) continue;
        if (once) return true;
        std::size_t k = at + 1;
        while (digit(k)) ++k;
        if (k < text.size() && text[k] == text[at] && digit(k + 1)) return true;
    }
    return false;
}

}  // namespace

std::string EnglishNumericDates::spell(std::string_view input, EnglishDialect dialect) {
    // A weekday written short before a day and a month ("Mon, 12 May 2025", as change logs sign
    // their entries) is that day's name: the grammar reads the date and leaves "Mon" as a word.
    static const Regex weekday(
        R"(\b(Mon|Tue|Wed|Thu|Fri|Sat|Sun),(?=[ ]+[0-9]{1,2}[ ]+(?:Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)))");
    static constexpr std::array<std::string_view, 7> days = {"Monday", "Tuesday", "Wednesday", "Thursday",
                                                             "Friday", "Saturday", "Sunday"};
    const std::string named = input.find(',') == std::string_view::npos
                                  ? std::string(input)
                                  : rewritingMatches(weekday, input, [](const MatchGroups& g) -> std::optional<std::string> {
                                        for (const std::string_view day : days)
                                            if (day.starts_with(g[1])) return std::string(day) + ",";
                                        return std::nullopt;
                                    });
    const std::string_view text = named;
    if (text.find('/') == std::string_view::npos && text.find('.') == std::string_view::npos &&
        text.find('-') == std::string_view::npos)
        return std::string(text);
    // Day, month and year with one separator twice: 11/05/2026, 11.05.26, 11-05-2026; the word
    // before it, and a version's "v" (v1.10.12), say whether it is a date.
    // Points between numbers whose last is four digits no year has (8.2.0374, 8.2.3402: an
    // editor's patches, numbered on from its version), also before a colon, or before a hyphen
    // and a revision (1.3.12-7, a package's version): a version's parts, the hyphen its dash.
    // (The pattern opens with its digits, which the search looks for fast; the character before
    // is checked after.)
    static const Regex versionParts(
        R"(([0-9]{1,2})\.([0-9]{1,2})\.([0-9]{4}|[0-9]{2})(?:(-)(?=[0-9])|(?![\p{L}\p{N}]|[.,:-][0-9])))");
    // Only the lines that hold a number with two points are searched.
    const auto versionsRead = [&](std::string_view line) {
        return rewritingMatches(versionParts, line, [line](const MatchGroups& g) -> std::optional<std::string> {
            const std::size_t start = static_cast<std::size_t>(g[0].data() - line.data());
            if (start > 0) {
                const char before = line[start - 1];
                const bool joined = (before >= '0' && before <= '9') || before == '.' || before == '/' || before == ':' ||
                                    before == '-' || (before >= 'A' && before <= 'Z') || (before >= 'a' && before <= 'z') ||
                                    static_cast<unsigned char>(before) >= 0x80;
                if (joined) return std::nullopt;
            }
            const bool revision = !g[4].empty();
            const bool year = g[3].size() == 2 || (g[3][0] != '0' && parseStrictInteger(g[3]).value_or(0) <= 2099);
            if (!revision && year) return std::nullopt;
            return numberedParts(".", {g[1], g[2], g[3]}) + (revision ? " dash " : "");
        });
    };
    std::string patched;
    if (hasTwoPointNumber(text)) {
        for (std::size_t from = 0; from <= text.size();) {
            const std::size_t end = std::min(text.find('\n', from), text.size());
            const std::string_view line = text.substr(from, end - from);
            patched += hasTwoPointNumber(line) ? versionsRead(line) : std::string(line);
            if (end < text.size()) patched += '\n';
            from = end + 1;
        }
    }
    const std::string_view dotted = patched.empty() ? text : std::string_view(patched);
    static const Regex full(
        R"((?:(?<![\p{L}\p{N}])(\p{L}+),?[ ]+)?(?<![\p{L}\p{N}./:-])([vV](?=[0-9]))?([0-9]{1,2})([/.-])([0-9]{1,2})\4([0-9]{4}|[0-9]{2})(?![\p{L}\p{N}/:-]|[.,][0-9]))");
    std::string out = !hasDateShape(dotted) ? std::string(dotted) : rewritingMatches(full, dotted, [&](const MatchGroups& g) -> std::optional<std::string> {
        const std::string_view whole = g[0], word = g[1], version = g[2], separator = g[4];
        const std::size_t numberSize = version.size() + g[3].size() + g[5].size() + g[6].size() + 2;
        const std::string before(whole.substr(0, whole.size() - numberSize));
        // 1.10.12 and 10-12-14 are more likely versions, ranges and scores than dates, but after
        // a word that asks for a date; with a year of four digits or slashes, dates but after a
        // word that numbers something else.
        const bool shortForm = separator != "/" && g[6].size() != 4;
        if (!version.empty() || isNumberingCue(word) || (shortForm && !isDateCue(word))) {
            if (separator == "/" || g[6].size() == 4) return std::nullopt;
            return before + (version.empty() ? "" : "version ") + numberedParts(separator, {g[3], g[5], g[6]});
        }
        const auto first = number(g[3]), second = number(g[5]);
        if (!first || !second) return std::nullopt;
        // Points between a day, a month and a year are the day-first form of the countries that
        // write them (1.2.2024 is the first of February) in either dialect: American dates are
        // written with slashes.
        const auto date = dayAndMonth(*first, *second, separator == "." ? EnglishDialect::british : dialect);
        if (!date) return std::nullopt;
        if (g[6].size() == 4) {
            const auto words = dateWords(date->first, date->second, g[6], dialect);
            if (!words) return std::nullopt;
            return before + *words;
        }
        const auto words = dateWords(date->first, date->second, {}, dialect);
        if (!words) return std::nullopt;
        return before + *words + " " + partWords(g[6]);
    });
    if (!hasDateShape(out, true)) return out;
    // Day and month alone after a word that asks for a date: "on 11/05", "Friday 7/8", "from
    // 24/12 until 2/1"; or with a part of two digits led by zero (07/09, 11/05), which no
    // fraction is written with; a fraction anywhere else.
    static const Regex bare(
        R"((?:(?<![\p{L}\p{N}])(\p{L}+),?[ ]+)?(?<![\p{L}\p{N}./:-])([0-9]{1,2})/([0-9]{1,2})(?![\p{L}\p{N}/:-]|[.,][0-9]))");
    return rewritingMatches(bare, out, [&](const MatchGroups& g) -> std::optional<std::string> {
        const std::size_t end = static_cast<std::size_t>(g[0].data() - out.data()) + g[0].size();
        const std::string next = wordAfter(out, end);
        const bool weakCue = (isWeakDateCue(g[1]) && verbalith::tn::en::context::isDateAfterOfOrFor(next)) ||
                             verbalith::tn::en::context::isDateAfterBe(g[1], next);
        const auto zeroLed = [](std::string_view part) { return part.size() == 2 && part[0] == '0'; };
        const bool padded = (zeroLed(g[2]) || zeroLed(g[3])) && !isNumberingCue(g[1]);
        if (!isDateCue(g[1]) && !weakCue && !padded) return std::nullopt;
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
