#include "kestrune/tts/shared/english_unit_words.hpp"

#include <algorithm>
#include <optional>

#include "kestrune/tts/shared/match_rewrite.hpp"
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

// Whether a digit stands right before `letter` somewhere in the text (34m, 05h).
bool followsDigit(std::string_view text, char letter) {
    for (std::size_t at = text.find(letter, 1); at != std::string_view::npos; at = text.find(letter, at + 1))
        if (text[at - 1] >= '0' && text[at - 1] <= '9') return true;
    return false;
}

// A number without the zeros that lead it (05h, 00′), which the readers after say digit by digit.
std::string_view withoutLeadingZeros(std::string_view number) {
    while (number.size() > 1 && number[0] == '0' && number[1] >= '0' && number[1] <= '9') number.remove_prefix(1);
    return number;
}

// A count and its unit: "5 hours", "0 minutes", "1 second", "7.5 seconds".
std::string countOf(std::string_view number, std::string_view one, std::string_view many) {
    number = withoutLeadingZeros(number);
    return std::string(number) + " " + std::string(number == "1" ? one : many);
}

// Raised digits and minus (⁻¹⁹) as written on the line ("-19"); "" for anything else.
std::string fromSuperscript(std::string_view raised) {
    static constexpr std::string_view digits[] = {"⁰", "¹", "²", "³", "⁴", "⁵", "⁶", "⁷", "⁸", "⁹"};
    std::string out;
    while (!raised.empty()) {
        if (raised.starts_with("⁻")) {
            out += '-';
            raised.remove_prefix(std::string_view("⁻").size());
            continue;
        }
        const auto digit = std::find_if(std::begin(digits), std::end(digits),
                                        [&](std::string_view d) { return raised.starts_with(d); });
        if (digit == std::end(digits)) return {};
        out += static_cast<char>('0' + (digit - std::begin(digits)));
        raised.remove_prefix(digit->size());
    }
    return out;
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
    // Type and screen sizes: pixels after a number, points joined to one (12pt; a spaced "2 pt"
    // may be pints); and levels in decibels (-70dB, a 3 dB cut), which the readers after leave as
    // letters or drop. After an article the unit qualifies a noun and stays singular (a 12pt font).
    std::string sizes;
    if (text.find("pt") != std::string_view::npos || text.find("px") != std::string_view::npos ||
        text.find("dB") != std::string_view::npos) {
        static const Regex size(
            R"((?<![\p{L}\p{N}.,])(?:([Aa]n?) )?([0-9]+(?:\.[0-9]+)?)(pt|[ ]?px|[ ]?dB)(?![\p{L}\p{N}]))");
        sizes = rewritingMatches(size, text, [](const MatchGroups& g) -> std::optional<std::string> {
            const bool one = g[2] == "1" || !g[1].empty();
            const std::string before = g[1].empty() ? std::string() : std::string(g[1]) + " ";
            const std::string_view unit = g[3] == "pt" ? "point" : g[3].ends_with("px") ? "pixel" : "decibel";
            return before + std::string(g[2]) + " " + std::string(unit) + (one ? "" : "s");
        });
        text = sizes;
    }
    // Minutes and seconds of arc after degrees, and the hemisphere (50°52′21.92″N): the readers
    // after say the degrees alone and leave the primes unsaid and the hemisphere a letter. A
    // declination's sign is said (+22° 00′ 52″), which the readers after drop.
    std::string arcs;
    if (text.find("°") != std::string_view::npos) {
        static const Regex arc(
            R"((?<![\p{L}\p{N}.,+−-])([+−-]?)([0-9]+(?:\.[0-9]+)?°)(?:[ ]?([0-9]+(?:\.[0-9]+)?)[′'])?(?:[ ]?([0-9]+(?:\.[0-9]+)?)[″"])?(?:[ ]?([NSEW])(?![\p{L}\p{N}]))?)");
        arcs = rewritingMatches(arc, text, [](const MatchGroups& g) -> std::optional<std::string> {
            if (g[3].empty() && g[5].empty()) return std::nullopt;  // degrees alone (90°)
            std::string out = g[1].empty() ? std::string() : g[1] == "+" ? "plus " : "minus ";
            out += withoutLeadingZeros(g[2]);  // the degrees, which the readers after say
            if (!g[3].empty()) out += " " + countOf(g[3], "minute", "minutes");
            if (!g[4].empty()) out += " " + countOf(g[4], "second", "seconds");
            static constexpr std::pair<char, std::string_view> hemispheres[] = {
                {'N', " north"}, {'S', " south"}, {'E', " east"}, {'W', " west"}};
            for (const auto& [letter, name] : hemispheres)
                if (!g[5].empty() && g[5][0] == letter) out += name;
            return out;
        });
        text = arcs;
    }
    // Hours, minutes and seconds of time after their numbers (a right ascension of 05h 34m 31.9s,
    // a run of 2h 15m, 12m 30s): the readers after take the minutes for meters. One part alone
    // (5h, 30m) is left to them.
    std::string times;
    if (followsDigit(text, 'm')) {
        static const Regex clock(
            R"((?<![\p{L}\p{N}.,])(?:([0-9]{1,3})h[ ]?)?([0-9]{1,2}(?:\.[0-9]+)?)m(?:[ ]?([0-9]{1,2}(?:\.[0-9]+)?)s)?(?![\p{L}\p{N}]))");
        times = rewritingMatches(clock, text, [](const MatchGroups& g) -> std::optional<std::string> {
            if (g[1].empty() && g[3].empty()) return std::nullopt;
            std::string out = g[1].empty() ? std::string() : countOf(g[1], "hour", "hours") + " ";
            out += countOf(g[2], "minute", "minutes");
            if (!g[3].empty()) out += " " + countOf(g[3], "second", "seconds");
            return out;
        });
        text = times;
    }
    // A number in scientific notation (6.022×10²³, 1.6 × 10⁻¹⁹, 3x10^8, 10⁻⁵): the readers after
    // drop the sign of times and the raised exponent.
    std::string scientific;
    // Raised digits after 10 begin with the bytes E2 81 (⁰, ⁴ to ⁹, ⁻) or C2 (¹ ² ³).
    if (text.find("×") != std::string_view::npos || text.find("10^") != std::string_view::npos ||
        text.find("10\xE2\x81") != std::string_view::npos || text.find("10\xC2") != std::string_view::npos) {
        static const Regex power(
            R"((?<![\p{L}\p{N}.,])(?:([0-9]+(?:\.[0-9]+)?)[ ]?[×x·][ ]?)?10(?:\^([-−]?[0-9]+)|([⁻]?[⁰¹²³⁴⁵⁶⁷⁸⁹]+))(?![\p{L}\p{N}]))");
        scientific = rewritingMatches(power, text, [](const MatchGroups& g) -> std::optional<std::string> {
            std::string exponent(g[2]);
            if (exponent.empty()) exponent = fromSuperscript(g[3]);
            if (exponent.empty()) return std::nullopt;
            if (exponent[0] == '-') exponent.replace(0, 1, "minus ");
            else if (exponent.starts_with("−")) exponent.replace(0, std::string_view("−").size(), "minus ");
            std::string out = g[1].empty() ? std::string() : std::string(g[1]) + " times ";
            return out + "10 to the power of " + exponent;
        });
        text = scientific;
    }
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
