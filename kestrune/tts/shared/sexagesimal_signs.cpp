#include "kestrune/tts/shared/sexagesimal_signs.hpp"

#include <optional>

#include "kestrune/tts/shared/match_rewrite.hpp"
#include "kestrune/tts/shared/superscript_signs.hpp"
#include "platform/unicode/regex.hpp"
#include "platform/unicode/utf8.hpp"

namespace kestrune::tts {
namespace {

using platform::unicode::Regex;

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
    std::string out;
    for (std::size_t at = 0; at < raised.size();) {
        const char sign = superscriptSign(platform::unicode::decodeNext(raised, at));
        if (sign == 0 || sign == '+') return {};
        out += sign;
    }
    return out;
}

// The three expressions for numbers with one decimal mark (a fraction: "(?:\.[0-9]+)?") and
// the hemispheres' letters.
struct Expressions {
    Regex arc, clock, power;
};

Expressions expressionsFor(const std::string& fraction, const std::string& hemispheres) {
    const std::string n = "[0-9]+" + fraction, part = "[0-9]{1,2}" + fraction;
    return {Regex(R"((?<![\p{L}\p{N}.,+−-])([+−-]?)()" + n + R"()°(?:[ ]?()" + n + R"()[′'])?(?:[ ]?()" + n +
                  R"()[″"])?(?:[ ]?([)" + hemispheres + R"(])(?![\p{L}\p{N}]))?)"),
            Regex(R"((?<![\p{L}\p{N}.,])(?:([0-9]{1,3})h[ ]?)?()" + part + R"()m(?:[ ]?()" + part + R"()s)?(?![\p{L}\p{N}]))"),
            Regex(R"((?<![\p{L}\p{N}.,])(?:()" + n + R"()[ ]?[×x·][ ]?)?10(?:\^([-−]?[0-9]+)|([⁻]?[⁰¹²³⁴⁵⁶⁷⁸⁹]+))(?![\p{L}\p{N}]))")};
}

const Expressions& expressions(const SexagesimalSigns::Words& words) {
    static const Expressions point = expressionsFor(R"((?:\.[0-9]+)?)", "NSEW"),
                             comma = expressionsFor(R"((?:,[0-9]+)?)", "NSEWO");
    return words.decimalMark == ',' ? comma : point;
}

}  // namespace

const SexagesimalSigns::Words SexagesimalSigns::english{
    '.', "", "", "minute", "minutes", "second", "seconds", "hour", "hours", "plus", "minus",
    "north", "south", "east", "west", "times", "10 to the power of"};
const SexagesimalSigns::Words SexagesimalSigns::spanish{
    ',', "grado", "grados", "minuto", "minutos", "segundo", "segundos", "hora", "horas", "más", "menos",
    "norte", "sur", "este", "oeste", "por", "10 elevado a"};
const SexagesimalSigns::Words SexagesimalSigns::french{
    ',', "degré", "degrés", "minute", "minutes", "seconde", "secondes", "heure", "heures", "plus", "moins",
    "nord", "sud", "est", "ouest", "fois", "10 puissance"};

std::string SexagesimalSigns::say(std::string_view text, const Words& words) {
    const Expressions& e = expressions(words);
    // Minutes and seconds of arc after degrees, and the hemisphere (50°52′21.92″N): the readers
    // after say the degrees alone and leave the primes unsaid and the hemisphere a letter. A
    // declination's sign is said (+22° 00′ 52″), which the readers after drop.
    std::string arcs;
    if (text.find("°") != std::string_view::npos) {
        arcs = rewritingMatches(e.arc, text, [&](const MatchGroups& g) -> std::optional<std::string> {
            if (g[3].empty() && g[5].empty()) return std::nullopt;  // degrees alone (90°)
            std::string out = g[1].empty() ? std::string() : std::string(g[1] == "+" ? words.plus : words.minus) + " ";
            // The degrees, which an English reader says itself.
            out += words.degrees.empty() ? std::string(withoutLeadingZeros(g[2])) + "°"
                                         : countOf(g[2], words.degree, words.degrees);
            if (!g[3].empty()) out += " " + countOf(g[3], words.minute, words.minutes);
            if (!g[4].empty()) out += " " + countOf(g[4], words.second, words.seconds);
            const std::pair<char, std::string_view> hemispheres[] = {
                {'N', words.north}, {'S', words.south}, {'E', words.east}, {'W', words.west}, {'O', words.west}};
            for (const auto& [letter, name] : hemispheres)
                if (!g[5].empty() && g[5][0] == letter) {
                    out += " " + std::string(name);
                    break;
                }
            return out;
        });
        text = arcs;
    }
    // Hours, minutes and seconds of time after their numbers (a right ascension of 05h 34m 31.9s,
    // a run of 2h 15m, 12m 30s): the readers after take the minutes for meters. One part alone
    // (5h, 30m) is left to them.
    std::string clockTimes;
    if (followsDigit(text, 'm')) {
        clockTimes = rewritingMatches(e.clock, text, [&](const MatchGroups& g) -> std::optional<std::string> {
            if (g[1].empty() && g[3].empty()) return std::nullopt;
            std::string out = g[1].empty() ? std::string() : countOf(g[1], words.hour, words.hours) + " ";
            out += countOf(g[2], words.minute, words.minutes);
            if (!g[3].empty()) out += " " + countOf(g[3], words.second, words.seconds);
            return out;
        });
        text = clockTimes;
    }
    // A number in scientific notation (6.022×10²³, 1.6 × 10⁻¹⁹, 3x10^8, 10⁻⁵): the readers after
    // drop the sign of times and the raised exponent.
    // Raised digits after 10 begin with the bytes E2 81 (⁰, ⁴ to ⁹, ⁻) or C2 (¹ ² ³).
    if (text.find("×") == std::string_view::npos && text.find("10^") == std::string_view::npos &&
        text.find("10\xE2\x81") == std::string_view::npos && text.find("10\xC2") == std::string_view::npos)
        return std::string(text);
    return rewritingMatches(e.power, text, [&](const MatchGroups& g) -> std::optional<std::string> {
        std::string exponent(g[2]);
        if (exponent.empty()) exponent = fromSuperscript(g[3]);
        if (exponent.empty()) return std::nullopt;
        const std::string minus = std::string(words.minus) + " ";
        if (exponent[0] == '-') exponent.replace(0, 1, minus);
        else if (exponent.starts_with("−")) exponent.replace(0, std::string_view("−").size(), minus);
        std::string out = g[1].empty() ? std::string() : std::string(g[1]) + " " + std::string(words.times) + " ";
        return out + std::string(words.tenToThePower) + " " + exponent;
    });
}

}  // namespace kestrune::tts
