#include "kestrune/tts/shared/english_format_specifiers.hpp"

#include <algorithm>
#include <utility>

#include "kestrune/tts/shared/english_number_words.hpp"
#include "kestrune/tts/shared/match_rewrite.hpp"
#include "platform/unicode/regex.hpp"

namespace kestrune::tts {
namespace {

// A conversion's width, precision and letters after what opens it, from the groups from `width` on.
// With `inWords`, the width and precision are number words (five point two), for a text the
// grammar has read already.
std::string said(std::string opening, const MatchGroups& g, std::size_t width, bool inWords = false) {
    const auto number = [&](std::string_view digits) {
        return inWords ? englishCardinalWords(std::stoll(std::string(digits))) : std::string(digits);
    };
    if (!g[width].empty()) opening += " " + number(g[width]);
    if (!g[width + 1].empty())
        opening += inWords ? " point " + number(g[width + 1])
                           : (g[width].empty() ? " ." : ".") + std::string(g[width + 1]);
    for (const char letter : std::string(g[width + 2]) + std::string(g[width + 3])) opening += std::string(" ") + letter;
    return opening + " ";
}

// The conversions that print a number.
constexpr std::string_view numericLetters = "diouxXeEfFgG";

// The plural words of a unit symbol written after a number's conversion; empty for any other word.
std::string_view unitWords(std::string_view symbol) {
    static const std::pair<std::string_view, std::string_view> units[] = {
        {"B", "bytes"},           {"dB", "decibels"},     {"dpi", "dots per inch"},   {"fps", "frames per second"},
        {"GB", "gigabytes"},      {"GHz", "gigahertz"},   {"h", "hours"},             {"hrs", "hours"},
        {"Hz", "hertz"},          {"kB", "kilobytes"},    {"KB", "kilobytes"},        {"kbps", "kilobits per second"},
        {"Kbps", "kilobits per second"}, {"kHz", "kilohertz"}, {"km", "kilometers"},  {"MB", "megabytes"},
        {"Mbps", "megabits per second"}, {"MHz", "megahertz"}, {"min", "minutes"},    {"mm", "millimeters"},
        {"cm", "centimeters"},    {"ms", "milliseconds"}, {"pt", "points"},           {"pts", "points"},
        {"px", "pixels"},         {"s", "seconds"},       {"sec", "seconds"},         {"secs", "seconds"},
        {"TB", "terabytes"}};
    for (const auto& [written, words] : units)
        if (written == symbol) return words;
    return {};
}

}  // namespace

std::string EnglishFormatSpecifiers::spell(std::string_view text) {
    if (text.find('%') == std::string_view::npos) return std::string(text);
    // A conversion stands apart from words and numbers (50%d is no format); %a is left out, whose
    // letter would be read as the article.
    // A unit after a number's conversion is said as after a number (%d ms, %.1f Hz): alone the
    // front ends read ms as Ms and most other symbols by their letters.
    static const platform::unicode::Regex conversion(
        R"((?<![\p{L}\p{N}%])%[-+ #0']*([0-9]{1,9})?(?:\.([0-9]{1,9}))?(hh|h|ll|l|L|z|j|t)?([diouxXeEfFgGcsp])(?![\p{L}\p{N}])(?: ([A-Za-z]{1,4})(?![\p{L}\p{N}]))?)");
    // A doubled sign prints one: said as written, as the conversions beside it are.
    static const platform::unicode::Regex doubled(R"((?<![\p{N}%])%%(?!%))");
    const std::string spelled = rewritingMatches(doubled, text, [](const MatchGroups&) -> std::optional<std::string> {
        return " percent percent ";
    });
    // The width and precision in words: as digits the grammar read them with the letter after as
    // a unit (%-10s as ten seconds, %3g as three grams).
    return rewritingMatches(conversion, spelled, [](const MatchGroups& g) -> std::optional<std::string> {
        std::string out = said(" percent", g, 1, true);
        if (g[5].empty()) return out;
        const std::string_view unit = numericLetters.find(g[4][0]) == std::string_view::npos ? "" : unitWords(g[5]);
        return out + " " + std::string(unit.empty() ? g[5] : unit);
    });
}

std::string EnglishFormatSpecifiers::spellNumberedPlaceholders(std::string_view text) {
    // Looked for only where a digit or a letter follows the sign: amounts of percent are far more
    // common.
    bool opensPlaceholder = false;
    for (std::size_t at = text.find('%'); at != std::string_view::npos && !opensPlaceholder; at = text.find('%', at + 1))
        opensPlaceholder = at + 1 < text.size() && ((text[at + 1] >= '1' && text[at + 1] <= '9') || (text[at + 1] >= 'e' && text[at + 1] <= 't'));
    if (!opensPlaceholder) return std::string(text);
    // Its number as written or as the grammar wrote it (%one).
    static const platform::unicode::Regex numbered(
        R"((?<![\p{L}\p{N}%])%([1-9][0-9]?|one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve)(?:\$[-+ #0']*[0-9]{0,9}(?:\.[0-9]{1,9})?(hh|h|ll|l|L|z|j|t)?([diouxXeEfFgGcsSp]))?(?![\p{L}\p{N}$]|\.[0-9]))");
    return rewritingMatches(numbered, text, [](const MatchGroups& g) -> std::optional<std::string> {
        const std::string number(g[1]);
        std::string out = " percent " + (number[0] <= '9' ? englishCardinalWords(std::stoll(number)) : number);
        for (const char letter : std::string(g[2]) + std::string(g[3])) out += std::string(" ") + letter;
        return out + " ";
    });
}

std::string EnglishFormatSpecifiers::spellNamedFields(std::string_view text) {
    if (text.find("%(") == std::string_view::npos) return std::string(text);
    // Its brackets make a field plain, so it may follow a word or another field (%(day)s%(month)s).
    static const platform::unicode::Regex named(
        R"((?<!%)%\(([A-Za-z_][A-Za-z0-9_]*)\)[-+ #0]*([0-9]{1,4})?(?:\.([0-9]{1,4}))?(hh|h|ll|l|L)?([diouxXeEfFgGcrsa])(?![\p{L}\p{N}]))");
    return rewritingMatches(named, text, [](const MatchGroups& g) -> std::optional<std::string> {
        std::string name(g[1]);
        std::replace(name.begin(), name.end(), '_', ' ');
        return said(" percent " + name, g, 2, true);
    });
}

std::string EnglishFormatSpecifiers::spellPlaceholders(std::string_view text) {
    if (text.find('#') == std::string_view::npos) return std::string(text);
    static const platform::unicode::Regex placeholder(R"((?<![\p{L}\p{N}])#([A-Z][A-Za-z0-9]{0,11})#)");
    return rewritingMatches(placeholder, text, [](const MatchGroups& g) -> std::optional<std::string> {
        const std::string_view name = g[1];
        std::string out = " hash";
        for (std::size_t i = 0; i < name.size();) {
            const bool digits = name[i] >= '0' && name[i] <= '9';
            std::size_t end = i;
            while (end < name.size() && (name[end] >= '0' && name[end] <= '9') == digits) ++end;
            const std::string piece(name.substr(i, end - i));
            out += " " + (digits ? englishCardinalWords(std::stoll(piece)) : piece);
            i = end;
        }
        return out + " hash ";
    });
}

}  // namespace kestrune::tts
