#include "kestrune/tts/shared/english_unit_words.hpp"

#include <algorithm>
#include <cctype>
#include <optional>

#include "kestrune/tts/shared/match_rewrite.hpp"
#include "kestrune/tts/shared/sexagesimal_signs.hpp"
#include "platform/unicode/regex.hpp"
#include "verbalith/tn/en/measure.hpp"

namespace kestrune::tts {
namespace {

using platform::unicode::Regex;

// The words after which a meter or a liter is the unit (five meters, square meters); not "a",
// which the instrument takes as often (a water meter).
bool isCountingWord(std::string_view word) {
    static constexpr std::string_view words[] = {
        "zero",     "one",       "two",      "three",     "four",     "five",    "six",     "seven",  "eight",
        "nine",     "ten",       "eleven",   "twelve",    "thirteen", "fourteen", "fifteen", "sixteen", "seventeen",
        "eighteen", "nineteen",  "twenty",   "thirty",    "forty",    "fifty",   "sixty",   "seventy", "eighty",
        "ninety",   "hundred",   "thousand", "million",   "billion",  "half",    "quarter", "quarters", "square",
        "cubic",    "per",       "of",       "few",       "many",     "several"};
    return std::find(std::begin(words), std::end(words), word) != std::end(words);
}

}  // namespace

std::string EnglishUnitWords::spellPowers(std::string_view text, EnglishDialect dialect) {
    // A pressure in millimeters of mercury (120/80 mmHg), a unit no reader after knows.
    static const Regex mercury(R"((?<=[0-9])[ ]?mm ?Hg(?![\p{L}\p{N}]))");
    std::string pressures;
    if (text.find("Hg") != std::string_view::npos) {
        pressures = mercury.replacingMatches(text, " millimeters of mercury");
        text = pressures;
    }
    // Type and screen sizes: pixels after a number, points joined to one or spaced (12pt, 14 pt
    // text; but "2 pt of cream" is pints); and levels in decibels (-70dB, a 3 dB cut), which the
    // readers after leave as letters or drop. After an article the unit qualifies a noun and stays
    // singular (a 12pt font).
    // And milliseconds (15 ms, 6ms, a label's "(ms)"), which the readers after say as the title Ms.
    // Each unit is looked for only after a digit or a blank after one: most words that hold its
    // letters (option, script) hold no size, and the expression below is not run on them.
    // Sizes, plurals and millions below all follow a digit, and none of the rewrites makes one:
    // a text without digits is looked at for none of them.
    const bool numbered = std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    // From each digit, the unit glued or after one blank.
    const auto unitAfterNumber = [](std::string_view in) {
        for (std::size_t at = 0; at + 1 < in.size(); ++at) {
            if (in[at] < '0' || in[at] > '9') continue;
            const std::string_view unit = in.substr(in[at + 1] == ' ' ? at + 2 : at + 1, 2);
            if (unit == "pt" || unit == "px" || unit == "dB" || unit == "ms") return true;
        }
        return false;
    };
    std::string sizes;
    if (numbered && unitAfterNumber(text)) {
        static const Regex size(
            R"((?<![\p{L}\p{N}.,])(?:([Aa]n?) )?((?:[0-9]{1,3}(?:,[0-9]{3})+|[0-9]+)(?:\.[0-9]+)?)(pt|[ ]pt(?! of )(?![/\p{L}\p{N}])|[ ]?px|[ ]?dB|[ ]?ms)(?![\p{L}\p{N}]))");
        sizes = rewritingMatches(size, text, [](const MatchGroups& g) -> std::optional<std::string> {
            const bool one = g[2] == "1" || !g[1].empty();
            const std::string before = g[1].empty() ? std::string() : std::string(g[1]) + " ";
            const std::string_view unit = g[3].ends_with("pt")   ? "point"
                                          : g[3].ends_with("px") ? "pixel"
                                          : g[3].ends_with("ms") ? "millisecond"
                                                                 : "decibel";
            return before + std::string(g[2]) + " " + std::string(unit) + (one ? "" : "s");
        });
        text = sizes;
    }
    std::string labelled;
    if (text.find("(ms)") != std::string_view::npos) {
        labelled = text;
        for (std::size_t at = labelled.find("(ms)"); at != std::string::npos; at = labelled.find("(ms)", at + 1))
            labelled.replace(at + 1, 2, "milliseconds");
        text = labelled;
    }
    // A unit's plural written with an s the reader after does not know (10 yrs, 3 hrs, 5 mins):
    // the unit's own plural word. Units of one letter are left (5 ms is milliseconds, above).
    std::string plurals;
    // Looked for by hand first: most numbers are followed by a word that is no unit (3 files).
    // From each s that ends a word back to the number before it.
    const auto pluralAfterNumber = [](std::string_view in) {
        const auto& units = verbalith::tn::en::measure::UNITS();
        const auto digit = [&](std::size_t at) { return in[at] >= '0' && in[at] <= '9'; };
        for (std::size_t at = in.find('s', 3); at != std::string_view::npos; at = in.find('s', at + 1)) {
            // The digit first, two to four letters and a blank back: most words ending in s have none.
            for (std::size_t letters = 2; letters <= 4 && letters < at; ++letters) {
                const std::size_t start = at - letters;
                const bool numbered = digit(start - 1) || (start >= 2 && in[start - 1] == ' ' && digit(start - 2));
                if (!numbered || (at + 1 < in.size() && std::isalnum(static_cast<unsigned char>(in[at + 1])))) continue;
                if (!std::all_of(in.begin() + start, in.begin() + at, [](char c) { return c >= 'a' && c <= 'z'; })) continue;
                if (units.contains(in.substr(start, letters)) && !units.contains(in.substr(start, letters + 1))) return true;
            }
        }
        return false;
    };
    if (numbered && pluralAfterNumber(text)) {
        static const Regex plural(R"((?<![\p{L}\p{N}.,])([0-9][0-9,]*(?:\.[0-9]+)?)([ ]?)([a-z]{2,4})s(?![\p{L}\p{N}]))");
        plurals = rewritingMatches(plural, text, [](const MatchGroups& g) -> std::optional<std::string> {
            const auto& units = verbalith::tn::en::measure::UNITS();
            const auto unit = units.find(g[3]);
            if (unit == units.end() || units.contains(std::string(g[3]) + "s") || g[1] == "1") return std::nullopt;
            return std::string(g[1]) + " " + std::string(unit->second.plural);
        });
        text = plurals;
    }
    // A glued "m" after an amount of money in millions or billions (£2.5bn over ten years, or
    // 250m a year) is more millions, not meters.
    std::string millions;
    static const Regex scaledMoney(R"(\p{Sc}[0-9]+(?:\.[0-9]+)?(?:bn|m|k)(?![\p{L}\p{N}]))");
    const auto gluedM = [](std::string_view in) {
        for (std::size_t at = in.find('m'); at != std::string_view::npos; at = in.find('m', at + 1))
            if (at > 0 && in[at - 1] >= '0' && in[at - 1] <= '9' && (at + 1 == in.size() || !std::isalnum(static_cast<unsigned char>(in[at + 1]))))
                return true;
        return false;
    };
    const auto money = numbered && gluedM(text) ? scaledMoney.firstMatch(text, 0, text.size()) : std::nullopt;
    if (money) {
        static const Regex glued(R"((?<![\p{L}\p{N}.,\p{Sc}])([0-9]+(?:\.[0-9]+)?)m(?![\p{L}\p{N}²³]))");
        const std::size_t from = money->range().upper;
        millions = std::string(text.substr(0, from)) +
                   rewritingMatches(glued, text.substr(from), [](const MatchGroups& g) -> std::optional<std::string> {
                       return std::string(g[1]) + " million";
                   });
        text = millions;
    }
    const std::string signs = SexagesimalSigns::say(text, SexagesimalSigns::english);
    text = signs;
    if (text.find("²") == std::string_view::npos && text.find("³") == std::string_view::npos) return std::string(text);
    static const Regex power(R"((?<![\p{L}\p{N}.,])([0-9][0-9,]*(?:\.[0-9]+)?)[ ]?(mm|cm|km|m|ft|in|mi|yd)(²|³)(?![\p{L}\p{N}]))");
    const std::string out = rewritingMatches(power, text, [](const MatchGroups& g) -> std::optional<std::string> {
        const auto& units = verbalith::tn::en::measure::UNITS();
        const auto unit = units.find(g[2]);
        if (unit == units.end()) return std::nullopt;
        const std::string_view name = g[1] == "1" ? unit->second.singular : unit->second.plural;
        return std::string(g[1]) + (g[3] == "²" ? " square " : " cubic ") + std::string(name);
    });
    return inDialect(out, dialect);
}

std::string EnglishUnitWords::inDialect(std::string_view text, EnglishDialect dialect) {
    if (dialect != EnglishDialect::british ||
        (text.find("meter") == std::string_view::npos && text.find("liter") == std::string_view::npos))
        return std::string(text);
    static const Regex unit(R"((?<![\p{L}])(\p{Ll}+)([ -])((?:kilo|centi|milli|deci)?)(met|lit)er(s?)(?![\p{L}]))");
    return rewritingMatches(unit, text, [](const MatchGroups& g) -> std::optional<std::string> {
        if (!isCountingWord(g[1])) return std::nullopt;
        return std::string(g[1]) + std::string(g[2]) + std::string(g[3]) + std::string(g[4]) + "re" + std::string(g[5]);
    });
}

}  // namespace kestrune::tts
