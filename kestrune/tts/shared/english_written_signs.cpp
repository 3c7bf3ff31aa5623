#include "kestrune/tts/shared/english_written_signs.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "kestrune/tts/shared/bare_rate_units.hpp"
#include "kestrune/tts/shared/keyboard_modifier_signs.hpp"
#include "kestrune/tts/shared/match_rewrite.hpp"
#include "kestrune/tts/shared/music_octave_marks.hpp"
#include "kestrune/tts/shared/word_bytes.hpp"
#include "platform/unicode/regex.hpp"

namespace kestrune::tts {
namespace {

constexpr std::string_view kEuro = "\u20AC";

using word_bytes::isDigit;
using word_bytes::isWordByte;

// The length of a space that may stand inside an amount or between it and its sign (a space, a
// no-break space or a narrow one) at `at`, or 0.
std::size_t spaceAt(std::string_view text, std::size_t at) {
    if (text.substr(at, 1) == " ") return 1;
    if (text.substr(at, 2) == "\u00A0") return 2;
    if (text.substr(at, 3) == "\u202F") return 3;
    return 0;
}

// The amount written with a dot or a comma for its decimals and dots, commas or spaces between
// its thousands, as English digits (1.250,75: 1250.75; 362,27: 362.27; 250.000: 250000), or none
// when it is not one. Two digits or one after the last mark are decimals, three are thousands.
std::optional<std::string> englishAmount(std::string_view written) {
    std::string whole, decimals;
    std::size_t end = written.size();
    const std::size_t lastMark = written.find_last_of(".,");
    if (lastMark != std::string_view::npos && end - lastMark - 1 <= 2 && end - lastMark - 1 >= 1 &&
        written.find_first_not_of("0123456789", lastMark + 1) == std::string_view::npos) {
        decimals = written.substr(lastMark + 1);
        end = lastMark;
    }
    // The integer part: digits alone, or one to three and then groups of three, one mark between.
    std::string_view integer = written.substr(0, end);
    std::optional<std::string> mark;
    for (std::size_t at = 0; at < integer.size();) {
        std::size_t digits = at;
        while (digits < integer.size() && isDigit(integer[digits])) ++digits;
        const std::size_t count = digits - at;
        if (count == 0 || (at == 0 && digits < integer.size() && count > 3) || (at > 0 && count != 3)) return std::nullopt;
        whole.append(integer.substr(at, count));
        if (digits == integer.size()) break;
        const std::size_t space = spaceAt(integer, digits);
        const std::size_t markSize = space ? space : 1;
        const std::string thisMark(integer.substr(digits, markSize));
        if (!space && thisMark != "." && thisMark != ",") return std::nullopt;
        if (mark && *mark != thisMark) return std::nullopt;
        if (!decimals.empty() && thisMark == std::string(1, written[end])) return std::nullopt;
        mark = thisMark;
        at = digits + markSize;
    }
    if (whole.empty()) return std::nullopt;
    return decimals.empty() ? whole : whole + "." + decimals;
}

// The amount's digits and marks that end at `end` (or begin at `begin`), ending (beginning) in a
// digit.
std::size_t amountStart(std::string_view text, std::size_t end) {
    std::size_t at = end;
    while (at > 0) {
        const char c = text[at - 1];
        if (isDigit(c)) {
            --at;
        } else if ((c == '.' || c == ',' || c == ' ') && at >= 2 && isDigit(text[at - 2]) && at < end) {
            --at;
        } else if (at >= 3 && at < end && isDigit(text[at - 3]) && text.substr(at - 2, 2) == "\u00A0") {
            at -= 2;
        } else if (at >= 4 && at < end && isDigit(text[at - 4]) && text.substr(at - 3, 3) == "\u202F") {
            at -= 3;
        } else {
            break;
        }
    }
    return at;
}

std::size_t amountEnd(std::string_view text, std::size_t begin) {
    std::size_t at = begin, lastDigit = begin;
    while (at < text.size()) {
        if (isDigit(text[at])) {
            lastDigit = ++at;
        } else if (at > begin && (text[at] == '.' || text[at] == ',')) {
            ++at;
        } else if (const std::size_t space = spaceAt(text, at); at > begin && space && text[at] != ' ') {
            at += space;
        } else if (at > begin && text[at] == ' ' && at + 3 < text.size() && isDigit(text[at + 1])) {
            ++at;
        } else {
            break;
        }
    }
    return lastDigit;
}

// Amounts of euros with the sign before an English number; a text without the sign untouched.
std::string euroAmounts(std::string_view text) {
    if (text.find(kEuro) == std::string_view::npos) return std::string(text);
    std::string out;
    std::size_t copied = 0;
    for (std::size_t sign = text.find(kEuro); sign != std::string_view::npos; sign = text.find(kEuro, sign + 1)) {
        if (sign < copied) continue;
        // The sign after the amount, a space between or none.
        std::size_t end = sign;
        if (end > 0) {
            for (const std::size_t size : {1, 2, 3})
                if (end >= size && spaceAt(text, end - size) == size) {
                    end -= size;
                    break;
                }
        }
        if (end > copied && isDigit(text[end - 1])) {
            // From the farthest start the amount may have; a space that does not group thousands
            // ends it (in 2024 45€).
            for (std::size_t start = amountStart(text, end); start < end;) {
                if ((start == 0 || (!isWordByte(text[start - 1]) && text[start - 1] != '.' && text[start - 1] != ',')) &&
                    start >= copied) {
                    if (const auto amount = englishAmount(text.substr(start, end - start))) {
                        out.append(text.substr(copied, start - copied));
                        out.append(kEuro).append(*amount);
                        copied = sign + kEuro.size();
                        break;
                    }
                }
                std::size_t next = start;
                while (next < end && !spaceAt(text, next)) ++next;
                if (next == end) break;
                start = next + spaceAt(text, next);
            }
            if (copied == sign + kEuro.size()) continue;
        }
        // The sign before an amount with a decimal comma or thousands marked by dots or spaces.
        std::size_t begin = sign + kEuro.size();
        if (const std::size_t space = spaceAt(text, begin)) begin += space;
        if (begin >= text.size() || !isDigit(text[begin])) continue;
        const std::size_t last = amountEnd(text, begin);
        if (last < text.size() && isWordByte(text[last])) continue;
        if (const auto amount = englishAmount(text.substr(begin, last - begin))) {
            out.append(text.substr(copied, sign - copied));
            out.append(kEuro).append(*amount);
            copied = last;
        }
    }
    out.append(text.substr(copied));
    return out;
}

// An amount with the code of a currency whose sign the readers know, before it or after it (EUR
// 2,254.54, 40 USD), as that sign before the amount: the code alone was spelled letter by letter
// and the amount read as a bare number. A code beside no amount (SEK/EUR, USD to EUR) stays.
std::string currencyCodes(std::string_view text) {
    static constexpr std::string_view codes[] = {"EUR", "USD", "GBP", "JPY"};
    if (std::none_of(std::begin(codes), std::end(codes), [&](std::string_view code) { return text.find(code) != std::string_view::npos; }))
        return std::string(text);
    using platform::unicode::Regex;
    static const Regex before{R"((?<![\p{L}\p{N}])(EUR|USD|GBP|JPY)[ \x{00A0}]?([0-9][0-9.,]*[0-9]|[0-9])(?![\p{L}\p{N}]|[.,][0-9]))"};
    static const Regex after{R"((?<![\p{L}\p{N}.,])([0-9][0-9.,]*[0-9]|[0-9])[ \x{00A0}]?(EUR|USD|GBP|JPY)(?![\p{L}\p{N}]))"};
    const auto sign = [](std::string_view code) -> std::string_view {
        if (code == "EUR") return kEuro;
        if (code == "USD") return "$";
        if (code == "GBP") return "\u00A3";
        return "\u00A5";
    };
    // Three digits after a lone point group thousands only in a euro amount written the
    // continental way; beside the other codes, or in an exchange rate (1 EUR = 1.085 USD), the
    // point is a decimal point.
    const bool rate = text.find('=') != std::string_view::npos;
    const auto amountFor = [&](std::string_view code, std::string_view written) {
        const std::size_t point = written.find('.');
        if ((code != "EUR" || rate) && point != std::string_view::npos &&
            written.find_first_not_of("0123456789", point + 1) == std::string_view::npos &&
            written.find_first_not_of("0123456789") == point)
            return std::optional<std::string>(written);
        return englishAmount(written);
    };
    const auto signed_ = [&](std::string_view code, std::string_view written) -> std::optional<std::string> {
        const auto amount = amountFor(code, written);
        return amount ? std::optional(std::string(sign(code)) + *amount) : std::nullopt;
    };
    const std::string codesBefore = rewritingMatches(before, text, [&](const MatchGroups& g) { return signed_(g[1], g[2]); });
    return rewritingMatches(after, codesBefore, [&](const MatchGroups& g) { return signed_(g[2], g[1]); });
}

// Pi written as its letter, outside a Greek word (2π, π/2, the constant π): its name, apart from
// a number or letter beside it, for the readers after leave the letter to the voice to guess.
std::string piSigns(std::string_view text) {
    static constexpr std::string_view pi = "\u03C0";
    if (text.find(pi) == std::string_view::npos) return std::string(text);
    // Greek letters and their marks are two bytes led by CE or CF.
    const auto greekAt = [&](std::size_t at) { return at < text.size() && (text[at] == '\xCE' || text[at] == '\xCF'); };
    std::string out;
    std::size_t copied = 0;
    for (std::size_t at = text.find(pi); at != std::string_view::npos; at = text.find(pi, at + pi.size())) {
        const std::size_t end = at + pi.size();
        if ((at >= 2 && greekAt(at - 2)) || greekAt(end)) continue;
        out.append(text.substr(copied, at - copied));
        if (at > 0 && isWordByte(text[at - 1])) out += ' ';
        out += "pi";
        if (end < text.size() && isWordByte(text[end])) out += ' ';
        copied = end;
    }
    out.append(text.substr(copied));
    return out;
}

// A spreadsheet function whose name is the English word (SUM, AVERAGE); others are spelled.
bool isWordFunction(std::string_view name) {
    static constexpr std::string_view words[] = {
        "SUM",   "AVERAGE", "MAX",   "MIN",    "COUNT", "ROUND",   "PRODUCT", "INDEX", "MATCH", "LOOKUP", "TODAY",
        "NOW",   "IF",      "AND",   "OR",     "NOT",   "MEDIAN",  "POWER",   "TRUE",  "FALSE", "YEAR",   "MONTH",
        "DAY",   "DATE",    "TIME",  "ROW",    "ROWS",  "COLUMN",  "COLUMNS", "CHOOSE", "SIGN", "VALUE",  "TEXT",
        "FIND",  "SEARCH",  "REPLACE", "LEFT", "RIGHT", "UPPER",   "LOWER",   "PROPER", "TRIM", "EXACT",  "SMALL",
        "LARGE", "RANK",    "MODE",  "FLOOR",  "CEILING", "EVEN",  "ODD",     "RATE",  "HOUR",  "MINUTE", "SECOND"};
    for (const auto word : words)
        if (word == name) return true;
    return false;
}

bool isCapital(char c) { return c >= 'A' && c <= 'Z'; }

// "=" that begins a formula (after a space, a quote or a bracket, or at the start): a function's
// name and its bracket, or a cell (=A1+B2).
std::string formulas(std::string_view text) {
    if (text.find('=') == std::string_view::npos) return std::string(text);
    std::string out;
    std::size_t copied = 0;
    for (std::size_t sign = text.find('='); sign != std::string_view::npos; sign = text.find('=', sign + 1)) {
        if (sign > 0 && std::string_view(" \t\"'(").find(text[sign - 1]) == std::string_view::npos) continue;
        std::size_t end = sign + 1;
        while (end < text.size() && isCapital(text[end])) ++end;
        const std::size_t letters = end - sign - 1;
        if (letters == 0) continue;
        std::size_t digits = end;
        while (digits < text.size() && isDigit(text[digits])) ++digits;
        out.append(text.substr(copied, sign - copied));
        copied = sign + 1;
        // A cell: one to three capitals and its row, then no letter or digit.
        if (digits > end && letters <= 3 && (digits == text.size() || !isWordByte(text[digits]))) {
            out += "equals ";
            continue;
        }
        // A function: capitals, digits among them after the first (LOG10), and its bracket.
        while (end < text.size() && (isCapital(text[end]) || isDigit(text[end]))) ++end;
        if (end == text.size() || text[end] != '(') {
            copied = sign;
            continue;
        }
        std::string name(text.substr(sign + 1, end - sign - 1));
        if (isWordFunction(name))
            for (char& c : name) c = static_cast<char>(c - 'A' + 'a');
        out += "equals " + name + " (";
        copied = end + 1;
    }
    out.append(text.substr(copied));
    return out;
}

}  // namespace

// "w/" and "w/o" as a note writes them for "with" and "without" (coffee w/ milk, w/o sugar),
// whose letter the readers after spelled and whose slash they dropped. Only as a word of its own
// or glued to the word it takes (w/milk); not in a path or an address (http://w/x, a/w/b).
std::string EnglishWrittenSigns::withAndWithout(std::string text) {
    for (std::size_t at = text.find('/'); at != std::string::npos; at = text.find('/', at + 1)) {
        if (at == 0 || (text[at - 1] != 'w' && text[at - 1] != 'W')) continue;
        const std::size_t start = at - 1;
        if (start > 0 && text[start - 1] != ' ' && text[start - 1] != '(') continue;
        const bool without = at + 1 < text.size() && (text[at + 1] == 'o' || text[at + 1] == 'O') &&
                             (at + 2 == text.size() || !word_bytes::isWordByte(text[at + 2]));
        const std::size_t end = without ? at + 2 : at + 1;
        // "w/" takes a word after it, spaced or glued in lower case (W/E is west and east);
        // "w/o" may end a phrase.
        if (!without && (end >= text.size() || !((text[end] >= 'a' && text[end] <= 'z') ||
                                                 (text[end] == ' ' && end + 1 < text.size() && word_bytes::isWordByte(text[end + 1])))))
            continue;
        if (end < text.size() && text[end] == '/') continue;
        // A single letter glued after it is a shortening of its own (w/e, the weekend).
        if (!without && end < text.size() && word_bytes::isWordByte(text[end]) &&
            (end + 1 == text.size() || !word_bytes::isWordByte(text[end + 1])))
            continue;
        std::string spoken = without ? "without" : "with";
        if (text[start] == 'W') spoken[0] = 'W';
        if (!without && end < text.size() && text[end] != ' ') spoken += ' ';
        text.replace(start, end - start, spoken);
        at = start + spoken.size() - 1;
    }
    return text;
}

namespace {

// A name's doubled plus (C++, g++, libstdc++17), which the phonemizers say as nothing.
std::string doubledPlusSaid(std::string text) {
    if (text.find("++") == std::string::npos) return text;
    static const platform::unicode::Regex doubled(R"((?<=\p{L})\+\+(?![+=\p{L}])([0-9])?)");
    return rewritingMatches(doubled, text, [](const MatchGroups& g) -> std::optional<std::string> {
        return " plus plus" + (g[1].empty() ? std::string() : " " + std::string(g[1]));
    });
}

}  // namespace

std::string EnglishWrittenSigns::say(std::string_view text) {
    std::string rated = doubledPlusSaid(withAndWithout(BareRateUnits::say(text, BareRateUnits::english)));
    // Each other sign is "=", a digit or begins with the lead byte E2 (or CF, pi's): most text
    // has none, and is not copied four times. One look-up a byte, cheaper than four tests.
    static constexpr auto opensSign = [] {
        std::array<bool, 256> table{};
        for (char c = '0'; c <= '9'; ++c) table[static_cast<unsigned char>(c)] = true;
        table['='] = table[0xE2] = table[0xCF] = true;
        return table;
    }();
    if (std::none_of(rated.begin(), rated.end(), [](char c) { return opensSign[static_cast<unsigned char>(c)]; }))
        return rated;
    return formulas(KeyboardModifierSigns::say(MusicOctaveMarks::say(euroAmounts(currencyCodes(piSigns(rated))), MusicOctaveMarks::italian),
                                               KeyboardModifierSigns::english));
}

}  // namespace kestrune::tts
