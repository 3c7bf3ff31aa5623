#include "verbalith/tn/en/sentence_context.hpp"

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/core/words.hpp"
#include "verbalith/tn/en/angle.hpp"
#include "verbalith/tn/en/cardinal.hpp"
#include "verbalith/tn/en/date.hpp"
#include "verbalith/tn/en/decimal.hpp"
#include "verbalith/tn/en/electronic.hpp"
#include "verbalith/tn/en/measure.hpp"
#include "verbalith/tn/en/number_words.hpp"
#include "verbalith/tn/en/serial.hpp"
#include "verbalith/tn/en/roman.hpp"
#include "verbalith/tn/en/scientific.hpp"
#include "verbalith/tn/en/scripture.hpp"
#include "verbalith/tn/en/time.hpp"
#include "verbalith/tn/shared/word_rewrites.hpp"

namespace verbalith::tn::en::context {

namespace {

constexpr std::string_view enDash = "\xE2\x80\x93";

// One white-space separated word of the text: opening marks, core, closing marks.
using Token = tn::MarkedWord;

bool isUpper(char c) {
    return c >= 'A' && c <= 'Z';
}

bool isLower(char c) {
    return c >= 'a' && c <= 'z';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::vector<Token> tokenize(std::string_view text) {
    static constexpr std::string_view opening[] = {"\"", "'", "(", "[", "\xE2\x80\x9C", "\xE2\x80\x98"};
    static constexpr std::string_view closing[] = {".", ",", ";", ":", "!", "?", "\"", "'", ")", "]",
                                                   "\xE2\x80\x9D", "\xE2\x80\x99"};
    static constexpr tn::WordMarks marks(opening, closing);
    return tn::marked_words(text, marks);
}

bool allDigits(std::string_view text) {
    return !text.empty() && isAsciiDigits(text);
}

bool isCapitalised(std::string_view word) {
    return !word.empty() && isUpper(word[0]);
}

bool isWord(std::string_view word) {
    return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return isUpper(c) || isLower(c); });
}

// Capital roman numeral letters only: "mix" or "Dim" is a word.
bool isRomanLetters(std::string_view word) {
    return !word.empty() && word.find_first_not_of("IVXLCDM") == std::string_view::npos;
}

struct Day {
    std::string_view written, spoken;
};
constexpr Day days[] = {{"Mon", "Monday"},     {"Tue", "Tuesday"},  {"Tues", "Tuesday"}, {"Wed", "Wednesday"},
                        {"Thu", "Thursday"},   {"Thur", "Thursday"}, {"Thurs", "Thursday"}, {"Fri", "Friday"},
                        {"Sat", "Saturday"},   {"Sun", "Sunday"}};

std::optional<std::string_view> dayName(std::string_view written) {
    for (const Day& day : days) {
        if (day.written == written) return day.spoken;
    }
    return std::nullopt;
}

// Two numbers joined by a slash that are no fraction: a month and day after a word that asks
// for a date ("on 12/03", "due 11/05": December 3, November 5; after "of" and "for" as
// isDateAfterOfOrFor says), and a reading of 60 to 300 over a smaller one of
// 30 or more, after no number ("130/85": 130 over 85, as blood pressure is said); "24/7" is said
// as its numbers.
std::optional<std::string> slashedNumbers(std::string_view core, std::string_view previousWord, std::string_view nextWord) {
    const std::size_t slash = core.find('/');
    if (slash == std::string_view::npos || slash == 0 || slash + 1 == core.size()) return std::nullopt;
    const std::string_view left = core.substr(0, slash), right = core.substr(slash + 1);
    const auto digits = [](std::string_view part) {
        return part.size() <= 3 && std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // Two years, the later after the earlier ("Exchange 2007/2010", "the 2019/2020 season"), are
    // each said as a year; as a fraction they were "two thousand seven two thousand tenths".
    // A fraction has its larger number below ("1001/1000").
    const auto year = [](std::string_view part) {
        return part.size() == 4 && isAsciiDigits(part) && part >= "1500" && part <= "2099";
    };
    if (year(left) && year(right) && left < right) {
        std::optional<std::string> first = date::parse(left), second = date::parse(right);
        if (!first) first = cardinal::parse(left);
        if (!second) second = cardinal::parse(right);
        if (first && second) return *first + " slash " + *second;
    }
    if (!digits(left) || !digits(right)) return std::nullopt;
    if (core == "24/7") return "twenty four seven";  // all day, every day
    // Two shares of a whole ("a 50/50 split", "the 70/30 rule") are said as their numbers; as a
    // fraction they were "fifty fiftieths", as a reading "seventy over thirty".
    if (left.size() == 2 && right.size() == 2 && left[0] != '0' && right[0] != '0' &&
        std::stoi(std::string(left)) + std::stoi(std::string(right)) == 100) {
        const std::optional<std::string> first = cardinal::parse(left), second = cardinal::parse(right);
        if (first && second) return *first + " " + *second;
    }
    // Before a sign of arithmetic ("on: 1/2 \u00D7 pi = 0.5 pi") the two are a quotient, no date.
    static const std::set<std::string, std::less<>> arithmetic = {"=", "+", "-", "*", "\u00D7", "\u00F7", "\u2212"};
    if (arithmetic.contains(nextWord)) return std::nullopt;
    const int a = std::stoi(std::string(left)), b = std::stoi(std::string(right));
    static const std::set<std::string, std::less<>> dateCues = {"on", "by", "until", "till", "from", "since", "due",
                                                                "dated", "before", "after", "of", "for"};
    const bool zeroLed = (left.size() == 2 && left[0] == '0') || (right.size() == 2 && right[0] == '0');
    const bool twoDigitParts = left.size() <= 2 && right.size() <= 2;
    const std::string cue = asciiLowercase(previousWord);
    const bool fraction = (cue == "of" || cue == "for") && !isDateAfterOfOrFor(nextWord);
    const bool dateAfterBe = isDateAfterBe(cue, nextWord);
    if (twoDigitParts && a >= 1 && a <= 12 && b >= 1 && b <= 31 && (dateCues.contains(cue) || dateAfterBe) && !fraction) {
        static constexpr std::string_view months[] = {"January", "February", "March", "April", "May", "June", "July",
                                                      "August", "September", "October", "November", "December"};
        return std::string(months[a - 1]) + " " + std::to_string(b);
    }
    const bool afterNumber = !previousWord.empty() && std::all_of(previousWord.begin(), previousWord.end(), [](char c) {
        return c >= '0' && c <= '9';
    });
    if (a >= 60 && a <= 300 && b >= 30 && b < a && !zeroLed && !afterNumber)
        return std::string(left) + " over " + std::string(right);
    return std::nullopt;
}

// After a number, "in" is the preposition before these ("1 in a million", "2 in the car",
// "12 in hex").
constexpr std::string_view wordsAfterPreposition[] = {
    "a",    "an",    "the",  "my",   "your", "his",   "her",   "its",   "our",  "their", "this",  "that",
    "these", "those", "each", "every", "all", "one",  "two",   "three", "four", "five",  "six",   "seven",
    "eight", "nine", "ten",  "total", "order", "line", "row",  "turn", "stock", "time",  "place",
    "which", "what", "case", "front", "advance", "public", "number", "fact", "any", "some", "no",
    // a number written in another base ("12 in hex", "5 in binary")
    "hex", "hexadecimal", "binary", "octal", "decimal", "base"};

bool isPrepositionFollower(std::string_view word) {
    const std::string lowered = asciiLowercase(word);
    return std::find(std::begin(wordsAfterPreposition), std::end(wordsAfterPreposition), lowered) !=
           std::end(wordsAfterPreposition);
}

// "8.4 in binoculars", "6.5 in small telescopes": things seen or kept in, not inches,
// which come before a side measured ("5 in wide boards") or one thing ("a 17 in screen").
bool isMeasuredSide(std::string_view word) {
    static constexpr std::string_view sides[] = {"long", "wide", "high", "deep", "thick", "tall", "across", "square", "diameter"};
    return std::find(std::begin(sides), std::end(sides), word) != std::end(sides);
}

bool isPluralNoun(std::string_view word) {
    return word.size() > 3 && isWord(word) && isLower(word[0]) && word.back() == 's' && !word.ends_with("ss") &&
           !isMeasuredSide(word) && word != "inches" && word != "this" && word != "plus";
}

// Signs of tolerance, comparison and arithmetic said as words: left as signs they were not said at
// all, nor was a number glued to one ("±5%"). "≈" opens a quantity as "approximately"
// ("≈5 km") and stands between two as "approximately equal to". "×" stays: between two
// numbers it is mostly a size ("9 × 13 cm"), which the way back writes again with it.
struct MathSign {
    std::string_view sign, words, between;
    bool beforeTerm = false;   // also before a letter or a bracket
};

constexpr MathSign mathSigns[] = {
    {"\u00B1", "plus or minus", "plus or minus"},
    {"\u2248", "approximately", "approximately equal to"},
    {"\u2264", "less than or equal to", "less than or equal to"},
    {"\u2265", "greater than or equal to", "greater than or equal to"},
    {"\u2260", "not equal to", "not equal to"},
    {"\u221A", "the square root of", "the square root of", true},
    {"\u00F7", "divided by", "divided by"},
    {"\u2212", "minus", "minus"},
};

// A number, a letter or pi, which a sign of arithmetic or comparison stands beside; one after
// the sign may also open with a sign or a bracket ("\u00B1 -2", "\u2264 (a+b)").
bool isMathTerm(std::string_view core, bool after) {
    if (core.empty()) return false;
    if (core == "pi" || core == "\u03C0" || (core.size() == 1 && (isUpper(core[0]) || isLower(core[0])))) return true;
    if (!after) return isDigit(core.back());
    return isDigit(core[0]) || core[0] == '(' || core[0] == '-' || core[0] == '.' || core.starts_with("\u221A") ||
           (core.size() > 1 && (isUpper(core[0]) || isLower(core[0])) && isDigit(core[1]));
}

bool isUnitKey(std::string_view word) {
    return isWord(word) && measure::UNITS().contains(word);
}

// "GMT+1", "UTC-3", "UTC+5:30": a zone and its offset from it.
bool isZoneOffset(std::string_view word) {
    const std::string_view zone = word.substr(0, 3);
    return word.size() > 4 && (zone == "UTC" || zone == "GMT") && (word[3] == '+' || word[3] == '-') && isDigit(word[4]);
}

// Digits, with commas between them or a currency sign in front: the end of a written
// number ("12", "1,500", "$5").
bool endsInNumber(const Token& token) {
    return token.trail.empty() && !token.core.empty() && isDigit(token.core.back());
}

std::optional<std::string> heightWords(std::string_view feet, std::string_view inches) {
    if (!allDigits(feet) || feet.size() > 2) return std::nullopt;
    std::string out = std::string(feet) + (feet == "1" ? " foot" : " feet");
    if (!inches.empty()) {
        if (!allDigits(inches) || inches.size() > 2) return std::nullopt;
        out += " " + std::string(inches) + (inches == "1" ? " inch" : " inches");
    }
    return out;
}

// A package version and its revision ("1.2.13-1", "2.39.50.20221010-1"): three or more
// groups of digits a dot apart, said as a decimal whose further groups go digit by digit
// ("one point two point one three-one"), never as a date or a telephone number's groups.
constexpr std::size_t longestVersionLeading = 4;

bool plainNumber(std::string_view digits) {
    return allDigits(digits) && (digits.size() == 1 || digits[0] != '0');
}

std::vector<std::string_view> dottedGroups(std::string_view version) {
    return splitAt(version, '.');
}

// Three or more groups of digits a dot apart, said as a decimal whose further groups go
// digit by digit.
std::optional<std::string> versionWords(const std::vector<std::string_view>& groups, std::size_t fewestGroups = 3) {
    if (groups.size() < fewestGroups || groups[0].size() > longestVersionLeading || !plainNumber(groups[0])) return std::nullopt;
    if (!std::all_of(groups.begin() + 1, groups.end(), [](std::string_view g) { return allDigits(g); })) return std::nullopt;
    std::string out = number_to_words(std::stoll(std::string(groups[0])));
    for (std::size_t g = 1; g < groups.size(); ++g) out += " point " + spell_digits(groups[g]);
    return out;
}

std::optional<std::string> versionWithRevision(std::string_view version, std::string_view revision, std::size_t fewestGroups = 3) {
    if (revision.size() > longestVersionLeading || !plainNumber(revision)) return std::nullopt;
    const std::optional<std::string> words = versionWords(dottedGroups(version), fewestGroups);
    if (!words) return std::nullopt;
    return *words + "-" + number_to_words(std::stoll(std::string(revision)));
}

// "1.0/1.1/2.0": three versions or more joined by slashes, each said alone with "slash"
// between them; the sentence kept the digits. Two may be a quotient.
std::optional<std::string> slashedVersions(std::string_view core) {
    if (std::count(core.begin(), core.end(), '/') < 2) return std::nullopt;
    std::string out;
    for (std::size_t begin = 0; begin <= core.size();) {
        const std::size_t end = std::min(core.find('/', begin), core.size());
        const std::string_view part = core.substr(begin, end - begin);
        const std::size_t point = part.find('.');
        if (point == std::string_view::npos || !allDigits(part.substr(0, point)) || !allDigits(part.substr(point + 1))) return std::nullopt;
        if (!out.empty()) out += " slash ";
        out += part;
        begin = end + 1;
    }
    return out;
}

// "[0..150]", "1..10": a range written as a program writes it, "zero to one hundred and
// fifty"; the sentence kept the digits and the grammar read a decimal point in it.
std::optional<std::string> dottedRange(std::string_view core) {
    const std::size_t dots = core.find("..");
    if (dots == std::string_view::npos || dots == 0) return std::nullopt;
    const std::string_view left = core.substr(0, dots), right = core.substr(dots + 2);
    const auto number = [](std::string_view text) { return allDigits(text.substr(text.starts_with('-') ? 1 : 0)); };
    if (!number(left) || !number(right)) return std::nullopt;
    return std::string(left) + " to " + std::string(right);
}

// Words joined by slashes, one of them with a capital ("RDMA/hns", "I/O", "GNU/Linux"):
// said with "slash" between them as written, so a name in capitals stays one.
std::optional<std::string> slashedNames(std::string_view core) {
    if (core.find('/') == std::string_view::npos || asciiLowercase(core) == "and/or") return std::nullopt;
    std::string out;
    bool capital = false;
    for (std::size_t begin = 0;;) {
        const std::size_t slash = core.find('/', begin);
        const std::string_view piece = core.substr(begin, slash == std::string_view::npos ? std::string_view::npos : slash - begin);
        if (!isWord(piece)) return std::nullopt;
        capital = capital || std::any_of(piece.begin(), piece.end(), isUpper);
        out += (out.empty() ? "" : " slash ") + std::string(piece);
        if (slash == std::string_view::npos) break;
        begin = slash + 1;
    }
    if (!capital) return std::nullopt;
    return out;
}

// A version or a section's number without a revision ("1.2.33", "2.6.32", "4.0.1"). Dots
// also part a date, written with a year of four digits ("25.12.2020", "1.2.2020") or with
// every field of two ("01.02.33"); four groups of up to three digits are an IPv4 address.
std::optional<std::string> plainVersion(std::string_view core) {
    if (core.empty() || !isDigit(core.front()) || !isDigit(core.back())) return std::nullopt;
    const std::vector<std::string_view> groups = dottedGroups(core);
    const auto shortGroup = [](std::string_view g) { return g.size() <= 2; };
    if (groups.size() == 3 && shortGroup(groups[0]) && shortGroup(groups[1]) &&
        ((groups[2].size() == 4 && groups[2][0] != '0') ||
         (groups[0].size() == 2 && groups[1].size() == 2 && groups[2].size() == 2))) {
        return std::nullopt;
    }
    if (groups.size() == 4 && std::all_of(groups.begin(), groups.end(), [](std::string_view g) { return g.size() <= 3; })) {
        return std::nullopt;
    }
    return versionWords(groups);
}

// An appendix's section ("B.4.7", "D.3.4.2"): its capital, then a version's words, the
// capital a point before them ("B point four point seven"). One number after the capital
// ("A.3") is as often an initial's.
std::optional<std::string> appendixSection(std::string_view core) {
    if (core.size() < 5 || core[0] < 'A' || core[0] > 'Z' || core[1] != '.') return std::nullopt;
    const std::vector<std::string_view> groups = dottedGroups(core.substr(2));
    if (groups.size() < 2 || groups[0].size() > 2) return std::nullopt;
    const std::optional<std::string> words = versionWords(groups, 2);
    if (!words) return std::nullopt;
    return std::string(1, core[0]) + " point " + *words;
}

// A hexadecimal literal ("0x1f", "0xDEADBEEF"): "zero x" and its digits one by one, each
// letter as written, never a count or a name glued to a number.
// Hexadecimal digits one by one, a letter as written ("ff08" is "f f zero eight"); nothing
// for a text with any other character.
std::optional<std::string> hexDigitsWords(std::string_view digits) {
    std::string out;
    for (const char c : digits) {
        if (!out.empty()) out += ' ';
        if (isDigit(c)) {
            out += spell_digits(std::string_view(&c, 1));
        } else if ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) {
            out += c;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

std::optional<std::string> hexLiteral(std::string_view core) {
    constexpr std::size_t longestLiteral = 16;
    if (core.size() < 3 || core.size() > 2 + longestLiteral || core[0] != '0' || core[1] != 'x') return std::nullopt;
    const std::optional<std::string> digits = hexDigitsWords(core.substr(2));
    if (!digits) return std::nullopt;
    return "zero x " + *digits;
}

// "#ff8800", "#0a0": a colour of three, six or eight hexadecimal digits, letters and digits
// both, said digit by digit ("ff" was a word); "#1234" is a number and "#add" a tag.
std::optional<std::string> hexColour(std::string_view core) {
    if (!core.starts_with('#')) return std::nullopt;
    const std::string_view digits = core.substr(1);
    if (digits.size() != 3 && digits.size() != 6 && digits.size() != 8) return std::nullopt;
    if (std::none_of(digits.begin(), digits.end(), isDigit) || std::all_of(digits.begin(), digits.end(), isDigit)) return std::nullopt;
    const std::optional<std::string> words = hexDigitsWords(digits);
    if (!words) return std::nullopt;
    return "hash " + *words;
}

// "U+2423", "U+00a0", "U+2000–200b": a character's code point, "U plus" and its digits
// one by one, and a range of them with "to"; the grammar read the digits as a number.
std::optional<std::string> codePoint(std::string_view core) {
    if (!core.starts_with("U+")) return std::nullopt;
    const auto point = [](std::string_view digits) -> std::optional<std::string> {
        if (digits.size() < 4 || digits.size() > 6) return std::nullopt;
        return hexDigitsWords(digits);
    };
    std::string_view rest = core.substr(2);
    std::string_view last;
    for (const std::string_view dash : {enDash, std::string_view("-")}) {
        if (const std::size_t at = rest.find(dash); at != std::string_view::npos) {
            last = rest.substr(at + dash.size());
            rest = rest.substr(0, at);
            if (last.starts_with("U+")) last.remove_prefix(2);
            if (last.empty()) return std::nullopt;
            break;
        }
    }
    const std::optional<std::string> first = point(rest);
    if (!first) return std::nullopt;
    if (last.empty()) return "U plus " + *first;
    const std::optional<std::string> second = point(last);
    if (!second) return std::nullopt;
    return "U plus " + *first + " to " + *second;
}

// A complex number written as a calculator shows it ("2-5i", "3+4i", "1.5-0.5i"): its
// parts said as numbers with the sign between them as its word ("two minus five i"). Read
// as a code, the minus stayed a hyphen ("two-five i").
std::optional<std::string> complexNumber(std::string_view core) {
    if (core.size() < 4 || core.back() != 'i') return std::nullopt;
    const std::string_view body = core.substr(0, core.size() - 1);
    const std::size_t sign = body.find_last_of("+-");
    if (sign == std::string_view::npos || sign == 0 || sign + 1 == body.size()) return std::nullopt;
    const auto said = [](std::string_view number) -> std::optional<std::string> {
        const std::string_view digits = number.substr(number[0] == '-' ? 1 : 0);
        const std::size_t point = digits.find('.');
        const std::string_view whole = digits.substr(0, point);
        if (whole.empty() || whole.size() > 9 || !allDigits(whole)) return std::nullopt;
        if (point != std::string_view::npos && (point + 1 == digits.size() || !allDigits(digits.substr(point + 1)))) return std::nullopt;
        return point == std::string_view::npos ? cardinal::parse(number) : decimal::parse(number);
    };
    const std::optional<std::string> real = said(body.substr(0, sign)), imaginary = said(body.substr(sign + 1));
    if (!real || !imaginary) return std::nullopt;
    return *real + (body[sign] == '+' ? " plus " : " minus ") + *imaginary + " i";
}

// A standard's number after the body that issued it ("POSIX 1003.1-2001", "GOST 14289-88",
// "ISO 8601-1"): its part and its year or issue a dash apart, each said as a number, never as
// a telephone number's groups or a range of years.
bool isStandardsBody(std::string_view word) {
    static constexpr std::string_view bodies[] = {"ANSI", "DIN", "ECMA", "EN", "GOST", "IEC", "IEEE", "ISO", "POSIX"};
    for (const std::string_view body : bodies) {
        if (word == body) return true;
    }
    return false;
}

std::optional<std::string> standardNumber(std::string_view core) {
    const std::size_t dash = core.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    std::string_view number = core.substr(0, dash), fraction;
    const std::string_view issue = core.substr(dash + 1);
    if (const std::size_t point = number.find('.'); point != std::string_view::npos) {
        fraction = number.substr(point + 1);
        number = number.substr(0, point);
        if (fraction.empty() || !allDigits(fraction)) return std::nullopt;
    }
    const auto words = [](std::string_view digits) -> std::optional<std::string> {
        if (digits.empty() || digits.size() > 6 || !allDigits(digits)) return std::nullopt;
        if (digits[0] == '0') return spell_digits(digits);
        return number_to_words(std::stoll(std::string(digits)));
    };
    const std::optional<std::string> whole = words(number), after = words(issue);
    if (!whole || !after) return std::nullopt;
    std::string out = *whole;
    if (!fraction.empty()) out += " point " + spell_digits(fraction);
    return out + " - " + *after;
}

// "1914" to "18" or "2010": a year, and an end that is two digits or a later year.
bool isYearRange(std::string_view left, std::string_view right) {
    if (left.size() != 4 || !allDigits(left) || !allDigits(right)) return false;
    const int from = std::stoi(std::string(left));
    if (from < 1000 || from > 2099) return false;
    if (right.size() == 2) return true;
    if (right.size() != 4) return false;
    const int to = std::stoi(std::string(right));
    return to > from && to <= 2099;
}

// "2008-05-11": a day written year, month and day, as a listing or a log writes it.
bool isYearMonthDay(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    const std::string_view year = text.substr(0, 4), month = text.substr(5, 2), day = text.substr(8, 2);
    if (!allDigits(year) || !allDigits(month) || !allDigits(day)) return false;
    const int m = std::stoi(std::string(month)), d = std::stoi(std::string(day));
    return m >= 1 && m <= 12 && d >= 1 && d <= 31;
}

// A number in digits, after a currency sign or not ("9", "$5", "1,000").
bool isWrittenNumber(std::string_view text) {
    if (text.starts_with('$')) text.remove_prefix(1);
    if (text.empty() || !isDigit(text.front()) || !isDigit(text.back())) return false;
    return std::all_of(text.begin(), text.end(), [](char c) { return isDigit(c) || c == ',' || c == '.'; });
}

// "9:30", "17:00:05": a clock time written with its colon.
bool isClockTime(std::string_view text) {
    return !text.empty() && isDigit(text.front()) && text.find(':') != std::string_view::npos && time::parse(text).has_value();
}

// "IPC-D-356", "MIL-STD-810", "ISO-8859-15": a standard's, a part's or a character set's
// name, capitals and then groups a hyphen apart, the last one digits (or capitals after
// digits). Said as a code, its
// hyphens kept: the telephone reader took it for a lettered number ("IPC D three hundred
// fifty six"), which opens on digits ("1-800-GOT-JUNK"). A group of digits before the last
// is one said whole that ends in no tens word: "CVE-2020-14331" ("two thousand twenty-one
// four ...") would come back as a compound, and keeps the readers it had.
bool isCodeOfCapitalsAndGroups(std::string_view core) {
    const std::size_t first = core.find('-');
    if (first < 2 || first == std::string_view::npos || core.find('-', first + 1) == std::string_view::npos) return false;
    std::size_t begin = 0;
    // After a group of digits the last may be capitals too ("ISO-8859-6-E", "ISO-2022-JP").
    bool last = false, saidWhole = false;
    while (!last) {
        std::size_t end = core.find('-', begin);
        last = end == std::string_view::npos;
        if (last) end = core.size();
        const std::string_view part = core.substr(begin, end - begin);
        if (part.empty()) return false;
        const bool capitals = std::all_of(part.begin(), part.end(), isUpper);
        constexpr std::size_t longestWhole = 4;
        const bool whole = begin > 0 && !last && part.size() <= longestWhole && allDigits(part) && part[0] != '0' &&
                           !(part.size() >= 2 && part.back() == '0' && part[part.size() - 2] >= '2');
        if (begin == 0 || !last ? !capitals && !whole : !allDigits(part) && !(capitals && saidWhole)) return false;
        saidWhole = saidWhole || whole;
        begin = end + 1;
    }
    return true;
}

// "Mon–Fri", "Wed.-Sat": two short forms of days around a dash.
std::optional<std::string> dayRange(std::string_view core) {
    std::size_t at = core.find(enDash);
    std::size_t width = enDash.size();
    if (at == std::string_view::npos) {
        at = core.find('-');
        width = 1;
    }
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view left = core.substr(0, at), right = core.substr(at + width);
    if (left.ends_with('.')) left.remove_suffix(1);
    if (right.ends_with('.')) right.remove_suffix(1);
    const auto from = dayName(left), to = dayName(right);
    if (!from || !to) return std::nullopt;
    return std::string(*from) + " to " + std::string(*to);
}

// One side of a model number, said as people say one: "747" is "seven forty seven",
// "707" "seven oh seven", "400" "four hundred", "1011" "ten eleven".
std::optional<std::string> modelNumberWords(std::string_view digits) {
    if (!allDigits(digits) || digits.size() > 4 || (digits.size() > 1 && digits[0] == '0')) return std::nullopt;
    const int n = std::stoi(std::string(digits));
    // Said as a year is, but "2005" as a pair too ("twenty oh five").
    if (n >= 2001 && n <= 2009) return "twenty oh " + number_to_words(n % 100);
    return verbalize_year(static_cast<std::uint32_t>(n));
}

// "1,1,1", "(0,0)", "[1,31]": numbers a comma apart whose groups are no thousands (nor
// the Indian lakhs, "1,00,000"), a list or a point's coordinates, each said apart: the
// cardinal reader drops every comma between digits ("one hundred and eleven").
std::optional<std::string> numbersListedByCommas(std::string_view core) {
    if (core.size() < 3 || core.find(',') == std::string_view::npos || !isDigit(core.front()) || !isDigit(core.back())) return std::nullopt;
    std::vector<std::string_view> groups;
    for (std::size_t begin = 0; begin <= core.size();) {
        const std::size_t end = std::min(core.find(',', begin), core.size());
        const std::string_view group = core.substr(begin, end - begin);
        if (group.empty() || !allDigits(group)) return std::nullopt;
        groups.push_back(group);
        begin = end + 1;
    }
    const auto sized = [&](std::size_t from, std::size_t to, std::size_t length) {
        return std::all_of(groups.begin() + static_cast<std::ptrdiff_t>(from), groups.begin() + static_cast<std::ptrdiff_t>(to),
                           [length](std::string_view g) { return g.size() == length; });
    };
    const std::string_view lead = groups.front();
    const bool leadOfNumber = lead.size() <= 3 && lead[0] != '0';
    const bool thousands = leadOfNumber && sized(1, groups.size(), 3);
    const bool lakhs = leadOfNumber && lead.size() <= 2 && groups.size() >= 3 && sized(1, groups.size() - 1, 2) && groups.back().size() == 3;
    if (thousands || lakhs) return std::nullopt;
    std::string out;
    for (const std::string_view group : groups) {
        if (!out.empty()) out += ", ";
        out += group;
    }
    return out;
}

// "f(1,2)", "Minute(TimeSerial(12,30,41", "f(g(1,2),3": the numbers a call takes, in
// each bracket, listed apart as numbersListedByCommas lists them; a number after a call
// it takes ("),3") too. Nothing when no list is found.
std::optional<std::string> callArguments(std::string_view core) {
    const std::size_t open = core.find('(');
    if (open == std::string_view::npos || open == 0) return std::nullopt;
    std::string out(core.substr(0, open + 1));
    bool listed = false;
    for (std::size_t begin = open + 1; begin <= core.size();) {
        const std::size_t end = std::min(core.find_first_of("()", begin), core.size());
        std::string_view piece = core.substr(begin, end - begin);
        // After a call's closing bracket, its comma and the next number.
        const bool afterCall = begin > 0 && core[begin - 1] == ')' && piece.starts_with(',') && piece.size() > 1 && allDigits(piece.substr(1));
        if (afterCall) {
            out += ", ";
            out += piece.substr(1);
            listed = true;
        } else if (const std::optional<std::string> list = numbersListedByCommas(piece)) {
            out += *list;
            listed = true;
        } else {
            out += piece;
        }
        if (end == core.size()) break;
        out += core[end];
        begin = end + 1;
    }
    if (!listed) return std::nullopt;
    return out;
}

// The currency signs an amount of money is written with.
constexpr std::string_view currencySigns[] = {"$", "\xC2\xA3", "\xE2\x82\xAC", "\xC2\xA5", "\xE2\x82\xA9"};

struct Replacement {
    std::size_t begin, end;
    std::string text;
    bool cutBefore = false;
    bool kept = false;  // a piece of its own, kept as written
};

class Pass {
public:
    // `numbersOnly`: only the readings of numbers by the words beside them.
    explicit Pass(std::string_view text, bool numbersOnly = false)
        : text_(text), tokens_(tokenize(text)), numbersOnly_(numbersOnly), hexLiterals_(text.find("0x") != std::string_view::npos) {}

    // Nothing when the text stays as it is.
    std::optional<Prepared> run() {
        for (std::size_t i = 0; i < tokens_.size(); ++i) visit(i);
        if (replacements_.empty()) return std::nullopt;
        std::sort(replacements_.begin(), replacements_.end(),
                  [](const Replacement& a, const Replacement& b) { return a.begin < b.begin; });
        Prepared out;
        out.text.reserve(text_.size() + 32);
        std::size_t at = 0;
        for (const Replacement& r : replacements_) {
            if (r.begin < at) continue;  // overlaps one already made
            out.text.append(text_.substr(at, r.begin - at));
            if (r.cutBefore || r.kept) out.cuts.push_back(out.text.size());
            if (r.kept) out.kept.push_back(out.text.size());
            out.text += r.text;
            if (r.kept) out.cuts.push_back(out.text.size());
            at = r.end;
        }
        out.text.append(text_.substr(at));
        return out;
    }

private:
    const Token* at(std::size_t i) const { return i < tokens_.size() ? &tokens_[i] : nullptr; }

    // A full stop after token i ends the sentence: nothing follows, or a capital does.
    bool fullStopEnds(std::size_t i) const {
        const Token* next = at(i + 1);
        if (!next) return true;
        const std::size_t first = next->coreBegin < next->end ? next->coreBegin : next->begin;
        return isUpper(text_[first]);
    }

    bool startsSentence(std::size_t i) const {
        if (i == 0) return true;
        const std::string_view trail = tokens_[i - 1].trail;
        return trail.find_first_of(".!?:") != std::string_view::npos;
    }

    void replace(std::size_t begin, std::size_t end, std::string text) {
        replacements_.push_back({begin, end, std::move(text)});
    }

    // Hexadecimal literals glued to marks ("b+0x21", "0x17EF:0x3098", "*0xdeadbeef") are said
    // as a literal alone is; one glued to a name ("syscall_0xbad") is part of the name, and a
    // setting's value ("mask=0xff00") and an id pair ("0x17EF:0x3098") stay as written.
    bool readGluedHexLiterals(const Token& t) {
        const std::string_view core = t.core;
        if (!hexLiterals_ || core.find("0x") == std::string_view::npos || serial::is_setting(core) || serial::is_hex_id_pair(core)) {
            return false;
        }
        const auto joined = [&](std::size_t k) {
            return k < core.size() && (std::isalnum(static_cast<unsigned char>(core[k])) != 0 || core[k] == '_');
        };
        bool read = false;
        for (std::size_t at = core.find("0x"); at != std::string_view::npos; at = core.find("0x", at + 2)) {
            if (at > 0 && joined(at - 1)) continue;
            std::size_t end = at + 2;
            while (end < core.size() && std::isxdigit(static_cast<unsigned char>(core[end])) != 0) ++end;
            if (joined(end) || (at == 0 && end == core.size())) continue;
            if (const std::optional<std::string> spoken = hexLiteral(core.substr(at, end - at))) {
                replace(t.coreBegin + at, t.coreBegin + end, *spoken);
                read = true;
            }
        }
        return read;
    }

    // Replaces the core of token i and the full stop right after it: the abbreviation's
    // own, kept when it also ends the sentence.
    void replaceAbbreviation(std::size_t i, std::string spoken) {
        const Token& t = tokens_[i];
        std::size_t end = t.coreEnd;
        if (t.trail.starts_with('.')) {
            ++end;
            if (fullStopEnds(i)) spoken += '.';
        }
        replace(t.coreBegin, end, std::move(spoken));
    }

    // "call 911 or 999", "911 and then 999": an emergency number said digit by digit before
    // token i, joined to it by "or", "and" or "then".
    bool emergencyNumberBefore(std::size_t i) const {
        std::size_t k = i;
        for (std::size_t joiners = 0; k > 0 && joiners < 2; ++joiners) {
            const Token& word = tokens_[k - 1];
            const std::string lowered = asciiLowercase(word.core);
            if (!word.trail.empty() || (lowered != "or" && lowered != "and" && lowered != "then")) break;
            --k;
        }
        return k < i && k > 0 && tokens_[k - 1].trail.empty() && saidDigitByDigit_.contains(k - 1);
    }

    // "112 reaches the emergency services", "Is 999 the right number": a word of emergencies
    // within three words after token i, in the same clause ("the number of" counts nothing).
    bool emergencyWordAhead(std::size_t i) const {
        static const std::set<std::string, std::less<>> words = {"emergency", "emergencies", "operator", "operators",
                                                                 "dispatcher", "dispatchers", "number"};
        for (std::size_t k = i + 1; k <= i + 3 && k < tokens_.size() && tokens_[k - 1].trail.empty(); ++k) {
            const std::string lowered = asciiLowercase(tokens_[k].core);
            if (!words.contains(lowered)) continue;
            const Token* after = at(k + 1);
            return lowered != "number" || !tokens_[k].trail.empty() || !after || asciiLowercase(after->core) != "of";
        }
        return false;
    }

    // An emergency number said digit by digit, a day and month or a reading over another by
    // the words beside them.
    bool readNumberBesideWords(std::size_t i) {
        const Token& t = tokens_[i];
        const std::string_view core = t.core;
        const Token* previous = i > 0 ? &tokens_[i - 1] : nullptr;
        const Token* next = at(i + 1);
        // "Call 911", "dial 999 or 112", "the emergency number 112", "a 911 operator": an
        // emergency number is said digit by digit.
        if (isEmergencyNumber(core) && ((previous && previous->trail.empty()) || (next && t.trail.empty()))) {
            const Token* beforeOr = i > 1 && tokens_[i - 2].trail.empty() ? &tokens_[i - 2] : nullptr;
            const bool joined = previous && previous->trail.empty();
            const std::string before = joined ? asciiLowercase(previous->core) : std::string();
            const bool afterOtherNumber = emergencyNumberBefore(i);
            const bool afterEmergency = before == "emergency" || (before == "number" && beforeOr && asciiLowercase(beforeOr->core) == "emergency");
            static const std::set<std::string, std::less<>> callWords = {"operator", "operators", "dispatcher", "dispatchers",
                                                                         "call", "emergency"};
            const bool beforeCallWord = next && t.trail.empty() && callWords.contains(asciiLowercase(next->core));
            if ((joined && isEmergencyCall(previous->core, core)) || afterOtherNumber || afterEmergency || beforeCallWord ||
                emergencyWordAhead(i)) {
                std::string digits;
                for (const char c : core) digits += digits.empty() ? std::string(1, c) : std::string(" ") + c;
                replace(t.coreBegin, t.coreEnd, digits);
                saidDigitByDigit_.insert(i);
                return true;
            }
        }
        if (const auto spoken = slashedNumbers(core, previous ? previous->core : std::string_view(),
                                               next && t.trail.empty() ? next->core : std::string_view())) {
            replace(t.coreBegin, t.coreEnd, *spoken);
            return true;
        }
        return false;
    }

    void visit(std::size_t i) {
        const Token& t = tokens_[i];
        const std::string_view core = t.core;
        if (core.empty()) return;
        if (numbersOnly_) {
            readNumberBesideWords(i);
            return;
        }
        // Alone, such a span is the cardinal reader's, which drops the commas; two numbers
        // outside brackets before a unit may be a decimal written with a comma ("1,5 km").
        // Elsewhere they are two ("0,0" was "zero", "3,4" "thirty four").
        const bool bracketed = (t.lead.ends_with('(') && t.trail.starts_with(')')) || (t.lead.ends_with('[') && t.trail.starts_with(']'));
        const std::optional<std::string> list = tokens_.size() > 1 ? numbersListedByCommas(core) : std::nullopt;
        const auto beforeUnit = [&] {
            const Token* after = at(i + 1);
            return after && t.trail.empty() && isUnitKey(after->core);
        };
        if (list && (bracketed || std::count(core.begin(), core.end(), ',') > 1 || !beforeUnit())) {
            replace(t.coreBegin, t.coreEnd, *list);
            return;
        }
        // "f(1,2)", "Point(0,0),": a call's arguments are such a list too; read as one
        // number they were "f(twelve)".
        if (t.trail.starts_with(')') && isDigit(core.back())) {
            if (const std::optional<std::string> arguments = callArguments(core)) {
                replace(t.coreBegin, t.coreEnd, *arguments);
                return;
            }
        }
        const Token* previous = i > 0 ? &tokens_[i - 1] : nullptr;
        const Token* next = at(i + 1);

        if (previous && previous->trail.empty() && isWord(previous->core) && isRomanLetters(core)) {
            const bool open = !next || !t.trail.empty() || !isLower(text_[next->coreBegin < next->end ? next->coreBegin : next->begin]);
            if (const auto suffix = nameSuffix(i)) {
                replace(t.coreBegin, t.coreEnd, *suffix);
                return;
            }
            if (const auto spoken = roman::read_after(previous->core, core, open)) {
                replace(t.coreBegin, t.coreEnd, *spoken);
                return;
            }
        }
        if (const auto day = dayName(core); day && t.trail.starts_with('.')) {
            // "the Sun.", "a Sun." is the star.
            const bool star = core == "Sun" && previous && (asciiLowercase(previous->core) == "the" || previous->core == "a");
            if (!star) replaceAbbreviation(i, std::string(*day));
            return;
        }
        if (const auto range = dayRange(core)) {
            replaceAbbreviation(i, *range);
            return;
        }
        if (core == "St") {
            readStreetOrSaint(i);
            return;
        }
        // "No. 5" is a number; "No." before anything else the word.
        if (core == "No" && t.trail == "." && next && next->coreBegin == next->begin && isDigit(next->core.empty() ? ' ' : next->core[0])) {
            replace(t.coreBegin, t.coreEnd + 1, "number");
            return;
        }
        if (core.size() > 1 && core[0] == '#' && allDigits(core.substr(1))) {
            replace(t.coreBegin, t.coreBegin + 1, "number ");
            return;
        }
        // "Romans 13:8", "Proverbs, 26:5": a book's chapter and verse.
        if (previous && (previous->trail.empty() || previous->trail == ",") && scripture::is_book(previous->core)) {
            if (const auto spoken = scripture::read_reference(core)) {
                replace(t.coreBegin, t.coreEnd, *spoken);
                return;
            }
        }
        if (const auto spoken = complexNumber(core)) {
            replace(t.coreBegin, t.coreEnd, *spoken);
            return;
        }
        if (isDigit(core[0])) {
            // A changelog's heading names its package, then its version in brackets, which
            // stays as written where it looks like a power of ten ("rtmpdump (2.2e-4) unstable").
            if (i == 1 && previous->trail.empty() && isLower(previous->core[0]) && t.lead == "(" && t.trail.starts_with(')') &&
                scientific::parse(core)) {
                replacements_.push_back({t.begin, t.end, std::string(text_.substr(t.begin, t.end - t.begin)), false, true});
                return;
            }
            // "Dimension 3: 2 ranks": a blank after the colon makes the number a label's value,
            // read on its own; taken with the number before it, it was a clock (three oh two).
            if (previous && previous->trail == ":" && t.lead.empty() && allDigits(core) && !previous->core.empty() &&
                allDigits(previous->core)) {
                replacements_.push_back({t.coreBegin, t.coreEnd, std::string(core), true});
                return;
            }
            std::optional<std::string> spoken = hexLiteral(core);
            if (!spoken && previous && previous->trail.empty() && isStandardsBody(previous->core)) spoken = standardNumber(core);
            if (spoken) {
                replace(t.coreBegin, t.coreEnd, *spoken);
                return;
            }
        }
        if (const auto spoken = isDigit(core[0]) || core[0] == '@' ? addressWithPort(core) : std::nullopt) {
            replace(t.coreBegin, t.coreEnd, *spoken);
            return;
        }
        if (const auto spoken = core[0] == '#' ? hexColour(core) : core[0] == 'U' ? codePoint(core) : std::nullopt) {
            replace(t.coreBegin, t.coreEnd, *spoken);
            return;
        }
        // "Time && Location": a menu's doubled ampersand is one "and" (it was "and and"); between
        // lower-case words it is a command line's or a program's.
        if (core == "&&" && previous && next && isWord(previous->core) && isWord(next->core) && isCapitalised(previous->core) &&
            isCapitalised(next->core)) {
            replace(t.coreBegin, t.coreEnd, "and");
            return;
        }
        if (readCopyrightSign(i)) return;
        if (readDecimalThousands(t)) return;
        // Both open with a digit or a sign, and most words with neither.
        if ((isDigit(core[0]) || core[0] == '+' || core[0] == '-' || core[0] == '\xE2') && (readArcSize(i) || readAngle(i))) return;
        if (readDuration(i)) return;
        if (readMoneyRange(t)) return;
        if (readSpacedYearRange(i)) return;
        if (readMathSign(i)) return;
        // A power's superscripts and pi end in one of these bytes.
        if ((core.back() == '\xB2' || core.back() == '\xB3' || core.back() == '\x80') && readPowerOrPi(i)) return;
        if (readGluedHexLiterals(t)) return;
        if (readEmphasis(i)) return;
        if (readSignedAmount(i)) return;
        if (readZoneOffset(i)) return;
        if (core[0] == '+' && readPlusSign(i)) return;
        if (readNumberBesideWords(i)) return;
        if (core == "&" && previous && next) {
            replace(t.coreBegin, t.coreEnd, "and");
            return;
        }
        if (core == "+" && previous && next && isWord(previous->core) && isWord(next->core)) {
            replace(t.coreBegin, t.coreEnd, "plus");
            return;
        }
        if (core == "K" && readFileSize(i)) return;
        // A temperature's unit without its number ("%1 \u00B0C", "(\u00B0F)") is named; the
        // sign was said "degree" and the letter kept ("degree C").
        if ((core == "\u00B0C" || core == "\u00B0F") && !(previous && endsInNumber(*previous))) {
            replace(t.coreBegin, t.coreEnd, core == "\u00B0C" ? "degrees Celsius" : "degrees Fahrenheit");
            return;
        }
        if (previous && endsInNumber(*previous) && isUnitKey(core)) {
            readUnitAfterNumber(i, isWrittenNumber(previous->core));
            return;
        }
        if (const std::size_t dash = core.find(enDash); dash != std::string_view::npos) {
            const std::string_view left = core.substr(0, dash), right = core.substr(dash + enDash.size());
            // Two clock times too ("09:00–17:00"), as a hyphen joins them: the dash was
            // kept glued to the first ("nine o'clock– seventeen o'clock").
            if ((isWrittenNumber(left) && isWrittenNumber(right)) || (isClockTime(left) && isClockTime(right))) {
                replace(t.coreBegin, t.coreEnd, std::string(left) + " to " + std::string(right));
            }
            return;
        }
        if (const auto spoken = isDigit(core[0]) ? slashedVersions(core) : std::nullopt) {
            replace(t.coreBegin, t.coreEnd, *spoken);
            return;
        }
        if (const auto spoken = isDigit(core[0]) || core[0] == '-' ? dottedRange(core) : std::nullopt) {
            replace(t.coreBegin, t.coreEnd, *spoken);
            return;
        }
        if (const auto spoken = slashedNames(core)) {
            replace(t.coreBegin, t.coreEnd, *spoken);
            return;
        }
        if (const auto spoken = appendixSection(core)) {
            replace(t.coreBegin, t.coreEnd, *spoken);
            return;
        }
        if (const auto spoken = plainVersion(core)) {
            replace(t.coreBegin, t.coreEnd, *spoken);
            return;
        }
        if (const std::size_t hyphen = core.find('-'); hyphen != std::string_view::npos && hyphen > 0) {
            const std::string_view left = core.substr(0, hyphen), right = core.substr(hyphen + 1);
            // Two groups are a version in a changelog's brackets ("(3.11-1)", "(0.17028-1)").
            const bool bracketed = t.lead == "(" && t.trail.starts_with(')');
            if (const auto spoken = versionWithRevision(left, right, bracketed ? 2 : 3)) {
                replace(t.coreBegin, t.coreEnd, *spoken);
            } else if (isYearRange(left, right) || (isClockTime(left) && isClockTime(right))) {
                replace(t.coreBegin, t.coreEnd, std::string(left) + " to " + std::string(right));
            } else if (readNumberedModel(i, left, right)) {
            } else if (isCodeOfCapitalsAndGroups(core)) {
                if (const auto spoken = serial::parse(core)) replace(t.coreBegin, t.coreEnd, *spoken);
            } else if (isWord(left) && isCapitalised(left) && !right.empty() && isDigit(right[0])) {
                readModelNumber(i, left, right);
            }
            return;
        }
        if (readDimensions(i)) return;
        if (readTimecode(t)) return;
        if (readClockOfDate(i)) return;
        if (readRatio(i)) return;
        if (readScaledAmount(i)) return;
        readHeight(i);
    }

    // The parts of a duration in one word, hours, minutes and seconds in that order, each
    // its digits and letter ("1h30m", "1m30s", "2h"); nothing for another word.
    static std::optional<std::string> durationWords(std::string_view core, std::size_t& parts) {
        static constexpr std::pair<char, std::string_view> units[] = {{'h', "hour"}, {'m', "minute"}, {'s', "second"}};
        std::string out;
        std::size_t next = 0;
        parts = 0;
        while (!core.empty()) {
            std::size_t digits = 0;
            while (digits < core.size() && isDigit(core[digits])) ++digits;
            // A field led by a zero is an angle's or a clock's ("RA 05h 34m 31.9s").
            if (digits == 0 || digits > 3 || digits == core.size() || (digits > 1 && core[0] == '0')) return std::nullopt;
            std::size_t unit = next;
            while (unit < std::size(units) && units[unit].first != core[digits]) ++unit;
            if (unit == std::size(units)) return std::nullopt;
            const std::string_view number = core.substr(0, digits);
            if (!out.empty()) out += ' ';
            out += std::string(number) + " " + std::string(units[unit].second) + (number == "1" ? "" : "s");
            next = unit + 1;
            ++parts;
            core.remove_prefix(digits + 1);
        }
        if (parts == 0) return std::nullopt;
        return out;
    }

    // "192.168.1.50:8000": an IPv4 address and its port, said as a URL says them ("... dot five
    // zero colon eight zero zero zero"); the sentence kept the digits and the grammar read a
    // date and a clock in them. A leading "@" is "at", as the mark alone is.
    static std::optional<std::string> addressWithPort(std::string_view core) {
        const bool at = core.starts_with('@');
        if (at) core.remove_prefix(1);
        if (core.empty() || !isDigit(core[0])) return std::nullopt;
        const std::size_t colon = core.rfind(':');
        if (colon == std::string_view::npos || colon + 1 == core.size() || core.size() - colon > 6 ||
            !allDigits(core.substr(colon + 1)) || std::stoi(std::string(core.substr(colon + 1))) > 65535 ||
            std::count(core.begin(), core.begin() + colon, '.') != 3)
            return std::nullopt;
        const std::optional<std::string> address = electronic::parse(core.substr(0, colon));
        if (!address) return std::nullopt;
        return (at ? "at " : "") + *address + " colon " + spell_digits(core.substr(colon + 1));
    }

    // An angle in fields over up to three words ("RA 05h 35m 17s", "Dec +41\u00B0 16\u2032 09\u2033"):
    // the grammar read each field as a number and a mark, and a duration read the minutes and
    // seconds after an hour led by a zero, leaving "zero five h".
    bool readAngle(std::size_t i) {
        const Token& t = tokens_[i];
        std::string_view core = t.core;
        if (!isDigit(core[0]) && core[0] != '+' && core[0] != '-' && core[0] != '\xE2') return false;
        if (core.starts_with("\u2212")) core.remove_prefix(3);
        else if (!core.empty() && (core[0] == '+' || core[0] == '-')) core.remove_prefix(1);
        const std::size_t mark = core.find_first_not_of("0123456789.");
        const std::string_view marked = mark == std::string_view::npos ? std::string_view() : core.substr(mark);
        if (mark == 0 || marked.empty() ||
            !(marked[0] == 'h' || marked.starts_with("\u00B0") || marked.starts_with("\u2032") || marked.starts_with("\u2033")))
            return false;
        for (std::size_t last = std::min(i + 2, tokens_.size() - 1); last >= i; --last) {
            bool joined = true;
            for (std::size_t k = i + 1; k <= last && joined; ++k) joined = tokens_[k - 1].trail.empty() && tokens_[k].lead.empty();
            // The typewriter's quotes close a word, and are the seconds' and minutes' marks here.
            const Token& end = tokens_[last];
            const std::size_t quotes = std::min(end.trail.find_first_not_of("'\""), end.trail.size());
            for (const std::size_t extra : {quotes, std::size_t{0}}) {
                if (!joined) break;
                const std::size_t stop = end.coreEnd + extra;
                if (const auto spoken = angle::parse(text_.substr(t.coreBegin, stop - t.coreBegin))) {
                    replace(t.coreBegin, stop, *spoken);
                    return true;
                }
                if (extra == 0) break;
            }
            if (last == i) break;
        }
        return false;
    }

    // A lone letter with a square or a cube, not after a number (there it is a unit's).
    bool isSaidLetterPower(std::size_t i) const {
        const std::string_view core = tokens_[i].core;
        return core.size() == 3 && (isUpper(core[0]) || isLower(core[0])) && (core.substr(1) == "\u00B2" || core.substr(1) == "\u00B3") &&
               !(i > 0 && endsInNumber(tokens_[i - 1]));
    }

    // A power no reader says ("ix\u00B3", "x\u2074", "(a + b)\u00B2"): the text is a formula or a
    // table of powers, and saying its letters' squares alone would read half of it.
    bool holdsUnsaidPower() {
        if (unsaidPower_) return *unsaidPower_;
        static constexpr std::string_view superscripts[] = {"\u00B2", "\u00B3", "\u00B9", "\u2070", "\u2074", "\u2075",
                                                            "\u2076", "\u2077", "\u2078", "\u2079"};
        unsaidPower_ = false;
        for (std::size_t k = 0; k < tokens_.size() && !*unsaidPower_; ++k) {
            const std::string_view core = tokens_[k].core;
            // A number's power is its scientific notation's, a power after a number its unit's.
            if (core.empty() || isDigit(core[0]) || isSaidLetterPower(k) || (k > 0 && endsInNumber(tokens_[k - 1]))) continue;
            unsaidPower_ = std::any_of(std::begin(superscripts), std::end(superscripts),
                                       [core](std::string_view mark) { return core.find(mark) != std::string_view::npos; });
        }
        return *unsaidPower_;
    }

    // "x\u00B2", "R\u00B3" outside an equation: a letter and its power ("x squared"); after a
    // number the letter is a unit's ("5 m\u00B2"). "\u03C0" alone or after a number is "pi".
    bool readPowerOrPi(std::size_t i) {
        const Token& t = tokens_[i];
        const std::string_view core = t.core;
        static constexpr std::string_view pi = "\u03C0";
        if (core.ends_with(pi) && (core.size() == pi.size() || allDigits(core.substr(0, core.size() - pi.size())))) {
            const std::string_view number = core.substr(0, core.size() - pi.size());
            replace(t.coreBegin, t.coreEnd, number.empty() ? "pi" : std::string(number) + " pi");
            return true;
        }
        if (!isSaidLetterPower(i) || holdsUnsaidPower()) return false;
        const std::string_view power = core.substr(1);
        replace(t.coreBegin, t.coreEnd, std::string(1, core[0]) + (power == "\u00B2" ? " squared" : " cubed"));
        return true;
    }

    // A duration written short: "1h 30m" was "one h thirty meters", "1m30s" "one m thirty s".
    // Alone "Nm" stays meters and "Ns" that ends in a zero a decade ("the 60s").
    bool readDuration(std::size_t i) {
        const Token& t = tokens_[i];
        if (t.core.empty() || !isDigit(t.core[0]) || !isLower(t.core.back())) return false;
        std::size_t parts = 0;
        std::optional<std::string> words = durationWords(t.core, parts);
        if (!words) return false;
        if (const Token* next = at(i + 1); next && t.trail.empty() && next->lead.empty() && !t.core.ends_with('s')) {
            std::size_t nextParts = 0;
            const std::optional<std::string> more = durationWords(next->core, nextParts);
            const char last = t.core.back(), first = more ? next->core[next->core.find_first_not_of("0123456789")] : 0;
            if (more && (first == 's' || (last == 'h' && first == 'm'))) {
                replace(t.coreBegin, next->coreEnd, *words + " " + *more);
                return true;
            }
        }
        const char unit = t.core.back();
        if (parts == 1 && (unit == 'm' || (unit == 's' && t.core.size() > 2 && t.core[t.core.size() - 2] == '0'))) return false;
        replace(t.coreBegin, t.coreEnd, *words);
        return true;
    }

    // A dash spaced between two years is a range ("\u00A9 1998 - 2003"), said "to" as it is
    // unspaced; the grammar read the years digit by digit.
    bool readSpacedYearRange(std::size_t i) {
        const Token& t = tokens_[i];
        if ((t.core != "-" && t.core != enDash) || !t.lead.empty() || !t.trail.empty() || i == 0 || i + 1 >= tokens_.size())
            return false;
        const Token& before = tokens_[i - 1];
        const Token& after = tokens_[i + 1];
        if (!before.trail.empty() || !after.lead.empty() || !isYearRange(before.core, after.core) || after.core.size() != 4)
            return false;
        replace(t.coreBegin, t.coreEnd, "to");
        return true;
    }

    // A range of money with one currency sign, before it or after ("$10-20", "10-20\u20AC"):
    // "ten to twenty dollars". The sign was said with one end only, and the hyphen kept
    // ("ten-twenty euro", "dollar ten-twenty").
    bool readMoneyRange(const Token& t) {
        const std::string_view core = t.core;
        const std::size_t dash = core.find('-');
        if (dash == std::string_view::npos || dash == 0 || core.find('-', dash + 1) != std::string_view::npos) return false;
        const std::string_view left = core.substr(0, dash), right = core.substr(dash + 1);
        const auto amount = [](std::string_view text) { return !text.empty() && isDigit(text[0]) && isWrittenNumber(text); };
        for (const std::string_view sign : currencySigns) {
            const bool before = left.starts_with(sign);
            const std::string_view from = before ? left.substr(sign.size()) : left;
            const std::string_view to = before ? right : right.substr(0, right.ends_with(sign) ? right.size() - sign.size() : 0);
            if (!amount(from) || !amount(to)) continue;
            // With cents the sign goes to both ends: "two dollars fifty cents to three dollars".
            const bool cents = from.find('.') != std::string_view::npos;
            const std::string s(sign);
            replace(t.coreBegin, t.coreEnd,
                    before ? (cents ? s : "") + std::string(from) + " to " + s + std::string(to)
                           : std::string(from) + (cents ? s : "") + " to " + std::string(to) + s);
            return true;
        }
        return false;
    }

    // A decimal glued to "k" ("4.7k", a resistor's value): the number is read and the
    // letter said after it, as "10k" is; the decimal was left as written.
    bool readDecimalThousands(const Token& t) {
        const std::string_view core = t.core;
        // Not "K": spaced from its number that is kelvin.
        if (core.size() < 4 || core.back() != 'k') return false;
        const std::string_view number = core.substr(0, core.size() - 1);
        const std::size_t point = number.find('.');
        if (point == 0 || point == std::string_view::npos || point + 1 == number.size() ||
            !allDigits(number.substr(0, point)) || !allDigits(number.substr(point + 1)))
            return false;
        replace(t.coreEnd - 1, t.coreEnd - 1, " ");
        return true;
    }

    // "©" right after the word "Copyright" says nothing more (it was "copyright copyright");
    // glued to a year ("©2012") it is parted from it, so the year is read as a year, not
    // digit by digit.
    bool readCopyrightSign(std::size_t i) {
        const Token& t = tokens_[i];
        if (!t.core.starts_with("\xC2\xA9")) return false;
        const std::string_view rest = t.core.substr(2);
        const bool year = !rest.empty() && isDigit(rest[0]);
        if (!rest.empty() && !year) return false;
        // The years, as a range of them is read alone ("1999-2003": "1999 to 2003").
        std::string years(rest);
        if (const std::size_t dash = rest.find('-'); dash != std::string_view::npos && isYearRange(rest.substr(0, dash), rest.substr(dash + 1)))
            years = std::string(rest.substr(0, dash)) + " to " + std::string(rest.substr(dash + 1));
        if (t.lead.empty() && i > 0 && tokens_[i - 1].trail.empty() && equalsIgnoringAsciiCase(tokens_[i - 1].core, "copyright")) {
            replace(tokens_[i - 1].coreEnd, t.coreEnd, year ? " " + years : "");
            return true;
        }
        if (!year) return false;
        replace(t.coreBegin, t.coreEnd, "\xC2\xA9 " + years);
        return true;
    }

    // A sign alone or glued before a number ("± 5", "±5%", "≤0.5"); the square root's
    // also before a letter or a bracket ("√x", "√(a+b)").
    bool readMathSign(std::size_t i) {
        const Token& t = tokens_[i];
        // Every sign of the table opens with one of these bytes.
        if (t.core.empty() || (t.core[0] != '\xC2' && t.core[0] != '\xC3' && t.core[0] != '\xE2')) return false;
        for (const MathSign& m : mathSigns) {
            if (!t.core.starts_with(m.sign)) continue;
            const std::string_view rest = t.core.substr(m.sign.size());
            const bool number = !rest.empty() && (isDigit(rest[0]) || (rest[0] == '.' && rest.size() > 1 && isDigit(rest[1])));
            if (!rest.empty() && !number && !(m.beforeTerm && (isUpper(rest[0]) || isLower(rest[0]) || rest[0] == '('))) return false;
            // A sign by itself is said between two terms ("x \u2264 5", "1.1 \u2248 1.2"); elsewhere it
            // is named ("the \u221A symbol", "(\u2264)") and stays.
            const bool between = i > 0 && rest.empty() && tokens_[i - 1].trail.empty();
            if (rest.empty() && !(between && isMathTerm(tokens_[i - 1].core, false) && t.trail.empty() &&
                                  i + 1 < tokens_.size() && isMathTerm(tokens_[i + 1].core, true)))
                return false;
            replace(t.coreBegin, t.coreBegin + m.sign.size(), std::string(between ? m.between : m.words) + (rest.empty() ? "" : " "));
            return true;
        }
        return false;
    }

    // "-400€", "+500€", "-$12", "$-5", "€-5": the sign of an amount of money is said as
    // its word before the amount ("minus four hundred euros"). Glued to the amount and a
    // trailing currency sign it stayed a hyphen ("-four hundred euro"), and between a
    // currency sign and its amount it was not read at all.
    bool readSignedAmount(std::size_t i) {
        const Token& t = tokens_[i];
        std::string_view core = t.core;
        const auto currencyAt = [&](std::string_view text, bool atEnd) -> std::string_view {
            for (const std::string_view c : currencySigns) {
                if (atEnd ? text.ends_with(c) : text.starts_with(c)) return c;
            }
            return {};
        };
        const auto signWord = [](char c) -> std::string_view { return c == '-' ? "minus" : c == '+' ? "plus" : ""; };
        std::string_view word, currency, amount;
        bool trailing = false;
        if (core.size() > 2 && !signWord(core[0]).empty()) {
            word = signWord(core[0]);
            core.remove_prefix(1);
            if (currency = currencyAt(core, false); !currency.empty()) {
                amount = core.substr(currency.size());
            } else if (currency = currencyAt(core, true); !currency.empty()) {
                amount = core.substr(0, core.size() - currency.size());
                trailing = true;
            }
        } else if (currency = currencyAt(core, false); !currency.empty() && core.size() > currency.size() + 1) {
            word = signWord(core[currency.size()]);
            amount = core.substr(currency.size() + 1);
        }
        if (word.empty() || currency.empty() || !isWrittenNumber(amount) || amount.starts_with('$')) return false;
        replace(t.coreBegin, t.coreEnd,
                std::string(word) + " " + (trailing ? std::string(amount) + std::string(currency) : std::string(currency) + std::string(amount)));
        return true;
    }

    // "+0200" after a clock time, a year or "UTC" is a time zone's offset, hours up to 14
    // on a quarter hour, said digit by digit ("plus zero two zero zero"); "UTC+2" and
    // "GMT-5" are the zone and its hours ("UTC plus two").
    bool readZoneOffset(std::size_t i) {
        const Token& t = tokens_[i];
        const std::string_view core = t.core;
        auto signWord = [](char c) { return c == '+' ? "plus" : c == '-' ? "minus" : nullptr; };
        auto isZone = [](std::string_view word) { return word == "UTC" || word == "GMT"; };
        const std::string_view zone = core.substr(0, 3);
        if (core.size() >= 5 && core.size() <= 6 && isZone(zone) && signWord(core[3]) && allDigits(core.substr(4))) {
            const std::string_view hours = core.substr(4);
            if (hours.size() == 2 && (hours[0] != '1' || hours[1] > '4')) return false;
            replace(t.coreBegin, t.coreEnd, std::string(zone) + " " + signWord(core[3]) + " " + std::string(hours));
            return true;
        }
        // "UTC+5:30", "GMT-3:30", "UTC+05:45": the hours and the quarter hours past them.
        const std::size_t zoneColon = core.size() == 8 || core.size() == 9 ? core.size() - 3 : 0;
        if (zoneColon != 0 && core[zoneColon] == ':' && signWord(core[3]) && isZone(zone) && allDigits(core.substr(4, zoneColon - 4)) &&
            allDigits(core.substr(zoneColon + 1))) {
            const int hours = std::stoi(std::string(core.substr(4, zoneColon - 4)));
            const std::string_view minutes = core.substr(zoneColon + 1);
            if (hours > 14 || (minutes != "15" && minutes != "30" && minutes != "45")) return false;
            replace(t.coreBegin, t.coreEnd, std::string(zone) + " " + signWord(core[3]) + " " + number_to_words(hours) + " " +
                                                number_to_words(std::stoi(std::string(minutes))));
            return true;
        }
        if (core.size() != 5 || !signWord(core[0]) || !allDigits(core.substr(1)) || i == 0) return false;
        const int hours = (core[1] - '0') * 10 + (core[2] - '0');
        const std::string_view minutes = core.substr(3);
        if (hours > 14 || (minutes != "00" && minutes != "15" && minutes != "30" && minutes != "45")) return false;
        const Token& previous = tokens_[i - 1];
        if (!previous.trail.empty()) return false;
        const std::string_view before = previous.core;
        const std::size_t colon = before.find(':');
        const bool clock = colon != std::string_view::npos && colon > 0 && colon <= 2 && allDigits(before.substr(0, colon)) &&
                           before.size() > colon + 2 && isDigit(before[colon + 1]) && isDigit(before[colon + 2]);
        const bool year = before.size() == 4 && allDigits(before);
        if (!clock && !year && !isZone(before)) return false;
        replace(t.coreBegin, t.coreEnd, std::string(signWord(core[0])) + " " + spell_digits(core.substr(1)));
        return true;
    }

    // "178\u2032 \u00D7 63\u2032", "6\u2032x3\u2032": an object's size on the sky in arcminutes
    // (or arcseconds), said "178 by 63 arc minutes"; the primes stayed as written, and alone
    // the sentence kept the digits.
    bool readArcSize(std::size_t i) {
        const Token& t = tokens_[i];
        if (t.core.empty() || !isDigit(t.core[0])) return false;
        static constexpr std::pair<std::string_view, std::string_view> marks[] = {{"\u2032", " arc minutes"}, {"\u2033", " arc seconds"}};
        const auto field = [](std::string_view text, std::string_view mark) {
            if (!text.ends_with(mark)) return std::string_view();
            const std::string_view number = text.substr(0, text.size() - mark.size());
            return isWrittenNumber(number) && number.find(',') == std::string_view::npos ? number : std::string_view();
        };
        for (const auto& [mark, unit] : marks) {
            const std::size_t first = t.core.find(mark);
            if (first == std::string_view::npos) continue;
            const std::string_view left = field(t.core.substr(0, first + mark.size()), mark);
            if (left.empty()) return false;
            std::string_view rest = t.core.substr(first + mark.size());
            std::size_t end = t.coreEnd;
            if (rest.empty()) {
                // Spaced: the times sign or an "x" is a word of its own.
                const Token* times = at(i + 1);
                const Token* right = at(i + 2);
                if (!times || !right || !t.trail.empty() || !times->trail.empty() || !right->lead.empty() ||
                    (times->core != "\u00D7" && times->core != "x"))
                    return false;
                rest = right->core;
                end = right->coreEnd;
            } else if (rest.starts_with("\u00D7")) {
                rest.remove_prefix(2);
            } else if (rest.starts_with('x')) {
                rest.remove_prefix(1);
            } else {
                return false;
            }
            const std::string_view second = field(rest, mark);
            if (second.empty()) return false;
            replace(t.coreBegin, end, std::string(left) + " by " + std::string(second) + std::string(unit));
            return true;
        }
        return false;
    }

    // "+4.5", "+12": a plus sign before a number is said as the sentence says it ("plus four point
    // five"); the grammar kept the sign. With a number after it, it opens a telephone number.
    bool readPlusSign(std::size_t i) {
        const Token& t = tokens_[i];
        const std::string_view core = t.core;
        if (core.size() < 2 || core[0] != '+' || !isWrittenNumber(core.substr(1)) || core[1] == '$') return false;
        if (const Token* next = at(i + 1); next && t.trail.empty() && !next->core.empty() && isDigit(next->core[0])) return false;
        replace(t.coreBegin, t.coreBegin + 1, "plus ");
        return true;
    }

    // A video's timecode, hours, minutes, seconds and frames ("00:01:23:12", the frames after
    // a semicolon where frames are dropped): each field said with its unit, the fields at zero
    // left out. The grammar read it as a clock and two numbers ("zero oh one: twenty three
    // twelve"), the sentence kept its digits.
    bool readTimecode(const Token& t) {
        const std::string_view core = t.core;
        if (core.size() != 11 || !isDigit(core[0])) return false;
        static constexpr std::string_view units[] = {"hour", "minute", "second", "frame"};
        std::string out;
        for (std::size_t field = 0; field < 4; ++field) {
            const std::string_view digits = core.substr(field * 3, 2);
            const char mark = field < 3 ? core[field * 3 + 2] : ':';
            if (!allDigits(digits) || (mark != ':' && !(field == 2 && mark == ';'))) return false;
            const int value = (digits[0] - '0') * 10 + (digits[1] - '0');
            if (value > (field == 0 ? 23 : 59)) return false;
            if (value == 0) continue;
            if (!out.empty()) out += ' ';
            out += number_to_words(value) + " " + std::string(units[field]) + (value == 1 ? "" : "s");
        }
        replace(t.coreBegin, t.coreEnd, out.empty() ? "zero frames" : out);
        return true;
    }

    // "Oct 16 21:39", as `ls -l` and mail headers write a date and its clock time: said
    // "twenty one thirty nine" the time is a year's words, so it is said as the hours of a
    // day are, "twenty one thirty nine hours" ("nine oh five hours", "twenty hundred
    // hours"). The date is read apart from a number before it (a file's size, "4 Oct 16 21:39").
    bool readClockOfDate(std::size_t i) {
        if (i < 1) return false;
        const Token& t = tokens_[i];
        const std::size_t colon = t.core.find(':');
        if (colon == std::string_view::npos || colon == 0 || colon > 2 || t.core.size() != colon + 3) return false;
        const std::string_view hours = t.core.substr(0, colon), minutes = t.core.substr(colon + 1);
        if (!allDigits(hours) || !allDigits(minutes)) return false;
        const Token& day = tokens_[i - 1];
        if (!day.trail.empty()) return false;
        // A listing's "2008-05-11 10:38": the date says its year just before the clock.
        const bool yearMonthDay = isYearMonthDay(day.core);
        if (!yearMonthDay) {
            if (i < 2) return false;
            const Token& month = tokens_[i - 2];
            if (!(month.trail.empty() || month.trail == ".")) return false;
            if (day.core.empty() || day.core.size() > 2 || !allDigits(day.core) || !parse_month(month.core)) return false;
            const int dayOfMonth = std::stoi(std::string(day.core));
            if (dayOfMonth < 1 || dayOfMonth > 31) return false;
        }
        const int hour = std::stoi(std::string(hours)), minute = std::stoi(std::string(minutes));
        if (hour > 23 || minute > 59) return false;
        if (!yearMonthDay) {
            const Token& month = tokens_[i - 2];
            replacements_.push_back({month.coreBegin, month.coreEnd, std::string(month.core), true});
        }
        const std::string minuteWords = minute == 0 ? "hundred" : minute < 10 ? "oh " + number_to_words(minute) : number_to_words(minute);
        replace(t.coreBegin, t.coreEnd, number_to_words(hour) + " " + minuteWords + " hours");
        return true;
    }

    // "3:1", "16:9", "1:100": a ratio or a score, "three to one"; a clock time has two
    // digits after its colon ("3:10"). A verse after a book's name ("Genesis 1:1") is none.
    bool readRatio(std::size_t i) {
        const Token& t = tokens_[i];
        const std::size_t colon = t.core.find(':');
        if (colon == std::string_view::npos || colon == 0 || colon > 3) return false;
        const std::string_view left = t.core.substr(0, colon), right = t.core.substr(colon + 1);
        if (!allDigits(left) || !allDigits(right) || right.size() == 2 || right.size() > 3) return false;
        if (i > 0 && isCapitalised(tokens_[i - 1].core) && !startsSentence(i - 1)) return false;
        replace(t.coreBegin, t.coreEnd, std::string(left) + " to " + std::string(right));
        return true;
    }

    // "$1.2bn", "¥3tn", "£40mn": the scale's short form glued to an amount of money is
    // said as the word ("$1.2 billion"), which the money reader takes with its sign.
    bool readScaledAmount(std::size_t i) {
        const Token& t = tokens_[i];
        static constexpr std::pair<std::string_view, std::string_view> scales[] = {
            {"bn", " billion"}, {"tn", " trillion"}, {"mn", " million"}, {"b", " billion"}};
        std::string_view amount = t.core;
        if (amount.starts_with("US$")) amount.remove_prefix(2);
        const auto sign = std::find_if(std::begin(currencySigns), std::end(currencySigns), [&](std::string_view s) { return amount.starts_with(s); });
        if (sign == std::end(currencySigns)) return false;
        amount.remove_prefix(sign->size());
        for (const auto& [written, spoken] : scales) {
            if (!amount.ends_with(written)) continue;
            const std::string_view number = amount.substr(0, amount.size() - written.size());
            if (!isWrittenNumber(number)) return false;
            replace(t.coreEnd - written.size(), t.coreEnd, std::string(spoken));
            return true;
        }
        return false;
    }

    // "Boeing 747-400" after a name, "A320-200" with its letters: each side is said as
    // a model number ("seven forty seven four hundred"). Three digits and four after
    // them are a telephone number.
    bool readNumberedModel(std::size_t i, std::string_view left, std::string_view right) {
        const Token& t = tokens_[i];
        const std::size_t digitsAt = left.find_first_of("0123456789");
        if (digitsAt == std::string_view::npos) return false;
        const std::string_view letters = left.substr(0, digitsAt), number = left.substr(digitsAt);
        if (!letters.empty() && !(isWord(letters) && isUpper(letters[0]))) return false;
        if (letters.empty()) {
            const Token* previous = i > 0 ? &tokens_[i - 1] : nullptr;
            const bool afterName = previous && previous->trail.empty() && isWord(previous->core) &&
                                   isCapitalised(previous->core) && !startsSentence(i - 1);
            if (!afterName || number.size() < 3 || (number.size() == 3 && right.size() == 4)) return false;
        }
        const auto first = modelNumberWords(number), second = modelNumberWords(right);
        if (!first || !second) return false;
        replace(t.coreBegin, t.coreEnd, (letters.empty() ? "" : std::string(letters) + " ") + *first + " " + *second);
        return true;
    }

    // "2x4", "4x4": a board's or a car's measures, "two by four".
    bool readDimensions(std::size_t i) {
        const Token& t = tokens_[i];
        const std::size_t x = t.core.find('x');
        if (x == std::string_view::npos || x == 0 || x > 2) return false;
        const std::string_view left = t.core.substr(0, x), right = t.core.substr(x + 1);
        // "0x7" is a hexadecimal number.
        if (!allDigits(left) || left[0] == '0' || !allDigits(right) || right.size() > 2) return false;
        // "3x4 m2" is an area, which the measure reader says.
        if (const Token* next = at(i + 1)) {
            const std::string_view unit = next->core.substr(0, next->core.find_first_of("0123456789"));
            if (isUnitKey(unit)) return false;
        }
        replace(t.coreBegin, t.coreEnd, std::string(left) + " by " + std::string(right));
        return true;
    }

    // "Thurston Howell III", "Oscar Hammerstein II": after a first name and a surname the
    // numeral is the family's suffix, "the third". A word that numbers things keeps its
    // cardinal ("World War II").
    std::optional<std::string> nameSuffix(std::size_t i) const {
        static constexpr std::pair<std::string_view, std::string_view> suffixes[] = {
            {"II", "the second"}, {"III", "the third"}, {"IV", "the fourth"}};
        if (i < 2) return std::nullopt;
        const Token& first = tokens_[i - 2];
        const Token& surname = tokens_[i - 1];
        const auto isName = [](const Token& token) {
            return token.trail.empty() && token.begin == token.coreBegin && isWord(token.core) &&
                   isCapitalised(token.core) && token.core.size() > 1 && !isRomanLetters(token.core);
        };
        if (!isName(first) || !isName(surname) || roman::is_numbering_word(surname.core)) return std::nullopt;
        // "The Smith III": an article at the start of a sentence is no first name.
        const std::string article = asciiLowercase(first.core);
        if (article == "the" || article == "a" || article == "an") return std::nullopt;
        // "Bar Wars II: The Woodman Strike": a colon after it makes the name a title's.
        if (tokens_[i].trail.starts_with(':')) return std::nullopt;
        for (const auto& [numeral, spoken] : suffixes) {
            if (tokens_[i].core == numeral) return std::string(spoken);
        }
        return std::nullopt;
    }

    // "*always*", "_Atlas Shrugged_": marks of emphasis around words, not words to say.
    bool readEmphasis(std::size_t i) {
        const Token& t = tokens_[i];
        const std::string_view core = t.core;
        const char mark = core[0];
        if (mark != '*' && mark != '_') return false;
        const std::size_t width = core.find_first_not_of(mark);
        if (width == std::string_view::npos || !(isUpper(core[width]) || isLower(core[width]))) return false;
        const std::string_view marks = core.substr(0, width);
        constexpr std::size_t longestEmphasis = 8;
        for (std::size_t k = i; k < tokens_.size() && k < i + longestEmphasis; ++k) {
            const std::string_view end = k == i ? core.substr(width) : tokens_[k].core;
            if (!end.ends_with(marks) || end.size() <= marks.size()) continue;
            const char before = end[end.size() - marks.size() - 1];
            if (!(isUpper(before) || isLower(before) || before == '!' || before == '?' || before == '\'' || before == '.')) continue;
            if (k == i && mark == '_') {
                // "_Repo_Man_": the underscores stand for spaces too.
                std::string words(end.substr(0, end.size() - marks.size()));
                std::replace(words.begin(), words.end(), '_', ' ');
                replace(t.coreBegin, t.coreEnd, std::move(words));
                return true;
            }
            replace(t.coreBegin, t.coreBegin + width, "");
            const Token& last = tokens_[k];
            replace(last.coreEnd - marks.size(), last.coreEnd, "");
            return true;
        }
        return false;
    }

    // "Elm St." is a street, "St. Peter" a saint; the whitelist keeps every other "St."
    void readStreetOrSaint(std::size_t i) {
        const Token& t = tokens_[i];
        const Token* previous = i > 0 ? &tokens_[i - 1] : nullptr;
        const Token* next = at(i + 1);
        const bool afterName = previous && previous->trail.empty() && isCapitalised(previous->core) && !startsSentence(i - 1);
        const bool beforeName = next && isCapitalised(next->core) && (t.trail.empty() || t.trail == ".");
        if (beforeName && !afterName) {
            std::size_t end = t.trail.starts_with('.') ? t.coreEnd + 1 : t.coreEnd;
            replace(t.coreBegin, end, "saint");
        } else if (previous && previous->trail.empty() && (isCapitalised(previous->core) || isNumberedOrdinal(previous->core))) {
            // "Elm St", and "5th St", "42nd St": a numbered street.
            replaceAbbreviation(i, "Street");
        }
    }

    static bool isNumberedOrdinal(std::string_view word) {
        if (word.size() < 3 || !isDigit(word.front())) return false;
        const std::string_view suffix = word.substr(word.size() - 2);
        const std::string_view digits = word.substr(0, word.size() - 2);
        return std::all_of(digits.begin(), digits.end(), [](char c) { return isDigit(c); }) &&
               (suffix == "st" || suffix == "nd" || suffix == "rd" || suffix == "th");
    }

    // A unit that is also a word is a unit only where the sentence makes it one.
    // `plainNumber`: the token before is a number by itself, not the end of a longer one
    // ("PDP-11/24 in 1980"), whose "in" is no measure either.
    void readUnitAfterNumber(std::size_t i, bool plainNumber) {
        const Token& t = tokens_[i];
        const Token* next = at(i + 1);
        if (t.trail.starts_with('.')) {
            if (!plainNumber) return;
            // "8 oz. of milk": the abbreviation's full stop, not the sentence's. Before a number
            // it ends the sentence ("23.98 fps. 720 is the height" lost it).
            const bool numberAfter = next && !next->core.empty() && next->lead.empty() && isDigit(next->core[0]);
            if (!fullStopEnds(i) && !numberAfter) replace(t.coreEnd, t.coreEnd + 1, "");
            return;
        }
        if (t.core != "in" || !t.trail.empty() || !next) return;
        // "3:2 in favour": after a ratio, "in" is the preposition; no length has a ratio.
        if (i > 0 && tokens_[i - 1].core.find(':') != std::string_view::npos) {
            replacements_.push_back({t.begin, t.begin, "", true});
            return;
        }
        // "GMT+1 in winter": after a zone's offset it is a time of year, not inches.
        if (i > 0 && isZoneOffset(tokens_[i - 1].core)) {
            replacements_.push_back({t.begin, t.begin, "", true});
            return;
        }
        const std::string_view following = next->core;
        const Token* after = next->trail.empty() ? at(i + 2) : nullptr;
        const bool preposition = following.empty() ? false
                                 : isDigit(following[0]) || isUpper(following[0]) || isPrepositionFollower(following) ||
                                       isPluralNoun(following) || (!isMeasuredSide(following) && after && isPluralNoun(after->core));
        if (preposition) replacements_.push_back({t.begin, t.begin, "", true});
    }

    // "(141 K)" alone or after a file's name is its size in kilobytes, as a listing of files
    // writes it; in a sentence's brackets ("the surface (5800 K)") it stays kelvin.
    bool readFileSize(std::size_t i) {
        const Token& t = tokens_[i];
        if (i == 0 || !t.trail.starts_with(')')) return false;
        const Token& number = tokens_[i - 1];
        if (number.lead != "(" || !number.trail.empty() || !allDigits(number.core)) return false;
        const bool alone = (i == 1 && tokens_.size() == 2) || (i >= 2 && isFileName(tokens_[i - 2]));
        if (!alone) return false;
        replace(t.coreBegin, t.coreEnd, "KB");
        return true;
    }

    // "archive.tar.gz", "index.docbook": letters, then a full stop and a short extension.
    static bool isFileName(const Token& token) {
        const std::string_view core = token.core;
        const std::size_t dot = core.rfind('.');
        if (!token.trail.empty() || dot == std::string_view::npos || dot == 0 || core.size() - dot - 1 < 2 || core.size() - dot - 1 > 7)
            return false;
        const std::string_view extension = core.substr(dot + 1);
        return std::all_of(extension.begin(), extension.end(), [](char c) { return isLower(c) || isDigit(c); }) &&
               std::any_of(extension.begin(), extension.end(), isLower) && std::any_of(core.begin(), core.begin() + dot, isLower);
    }

    // "PDP-11/24" is "PDP eleven slash twenty four", "F-16" "F sixteen".
    void readModelNumber(std::size_t i, std::string_view letters, std::string_view rest) {
        const Token& t = tokens_[i];
        // A name and its one number keep their hyphen, the number said as it is alone
        // ("UTF-eight", "PDP-eleven", "ChangeLog-twenty nineteen"): written back they are
        // one word again. A letter alone ("F-16") is said apart from its number.
        if (letters.size() > 1 && allDigits(rest)) {
            std::optional<std::string> number = rest.size() == 4 ? date::parse(rest) : std::nullopt;
            if (!number) number = cardinal::parse(rest);
            if (number) {
                replace(t.coreBegin, t.coreEnd, std::string(letters) + "-" + *number);
                return;
            }
        }
        std::string spoken(letters);
        for (std::size_t k = 0; k < rest.size();) {
            std::size_t end = k;
            while (end < rest.size() && isDigit(rest[end])) ++end;
            if (end == k) return;
            spoken += " " + std::string(rest.substr(k, end - k));
            if (end == rest.size()) break;
            if (rest[end] != '/' && rest[end] != '-') return;
            if (rest[end] == '/') spoken += " slash";
            k = end + 1;
            if (k == rest.size()) return;
        }
        replace(t.coreBegin, t.coreEnd, spoken);
    }

    // 5'11" is "5 feet 11 inches"; 10' by 12' in feet.
    void readHeight(std::size_t i) {
        const Token& t = tokens_[i];
        const std::string_view core = t.core;
        if (!isDigit(core[0])) return;
        if (const std::size_t quote = core.find('\''); quote != std::string_view::npos) {
            if (!t.trail.starts_with('"')) return;
            if (const auto words = heightWords(core.substr(0, quote), core.substr(quote + 1))) {
                replace(t.coreBegin, t.coreEnd + 1, *words);
            }
            return;
        }
        if (!allDigits(core) || !t.trail.starts_with('\'')) return;
        const auto isDimensionWord = [](const Token* token) {
            if (!token) return false;
            const std::string word = asciiLowercase(token->core);
            return word == "by" || word == "x" || word == "tall" || word == "long" || word == "wide" || word == "high" ||
                   word == "deep";
        };
        const Token* previous = i > 0 ? &tokens_[i - 1] : nullptr;
        if (!isDimensionWord(at(i + 1)) && !(previous && asciiLowercase(previous->core) == "by")) return;
        if (const auto words = heightWords(core, "")) replace(t.coreBegin, t.coreEnd + 1, *words);
    }

    std::string_view text_;
    std::vector<Token> tokens_;
    std::vector<Replacement> replacements_;
    bool numbersOnly_ = false;
    bool hexLiterals_ = false;  // whether the text holds any "0x" at all
    std::optional<bool> unsaidPower_;  // holdsUnsaidPower, found on first asking
    std::set<std::size_t> saidDigitByDigit_;  // the emergency numbers read so far
};

}  // namespace

std::string read_numbers_beside_words(std::string_view text) {
    std::optional<Prepared> prepared = Pass(text, true).run();
    return prepared ? std::move(prepared->text) : std::string(text);
}

Prepared prepare(std::string_view text) {
    std::optional<Prepared> prepared = Pass(text).run();
    if (!prepared) return {std::string(text), {}, {}};
    return std::move(*prepared);
}

namespace {

// The bytes of the White_Space character outside ASCII at `at`, or 0: U+0085, U+00A0,
// U+1680, U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F, U+3000.
std::size_t wideSpaceAt(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t k) { return at + k < text.size() ? static_cast<unsigned char>(text[at + k]) : 0u; };
    const unsigned lead = byte(0), second = byte(1), third = byte(2);
    if (lead == 0xC2) return second == 0x85 || second == 0xA0 ? 2 : 0;
    if (lead == 0xE1) return second == 0x9A && third == 0x80 ? 3 : 0;
    if (lead == 0xE2 && second == 0x80) return third <= 0x8A || third == 0xA8 || third == 0xA9 || third == 0xAF ? 3 : 0;
    if (lead == 0xE2) return second == 0x81 && third == 0x9F ? 3 : 0;
    if (lead == 0xE3) return second == 0x80 && third == 0x80 ? 3 : 0;
    return 0;
}

// A no-break or other wide space parts words as a space does: the readings by the words
// beside a number see the words it parts ("2.6.32\u00A0kernel" is a version).
std::optional<std::string> spacedWords(std::string_view text) {
    // Most texts hold none of their lead bytes, which a byte search rules out at once.
    if (text.find('\xC2') == std::string_view::npos && text.find('\xE1') == std::string_view::npos &&
        text.find('\xE2') == std::string_view::npos && text.find('\xE3') == std::string_view::npos) {
        return std::nullopt;
    }
    std::optional<std::string> out;
    std::size_t copied = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c < 0xC2 || c > 0xE3) continue;
        const std::size_t width = wideSpaceAt(text, at);
        if (width == 0) continue;
        if (!out) out.emplace();
        out->append(text.substr(copied, at - copied));
        *out += ' ';
        copied = at + width;
        at = copied - 1;
    }
    if (out) out->append(text.substr(copied));
    return out;
}

}  // namespace

std::optional<std::string> version_words(std::string_view dotted) {
    return versionWords(dottedGroups(dotted));
}

std::string read_in_context(std::string_view text, const std::function<std::string(std::string_view)>& read) {
    if (const std::optional<std::string> spaced = spacedWords(text)) return read_in_context(*spaced, read);
    // "+ Add a field": a "+" that opens the text before a word is a list's bullet, as "*"
    // and "-" are, and stays; "$ sudo apt update": a "$" there is a shell's prompt, kept as
    // the grammar route keeps it. Before a number each is the sign ("+ 5", "$ 5").
    const std::string_view trimmed = trim(text);
    if (trimmed.size() > 2 && (trimmed[0] == '+' || trimmed[0] == '$') && trimmed[1] == ' ') {
        const std::string_view rest = trim(trimmed.substr(1));
        if (!rest.empty() && !isDigit(rest[0]) && rest[0] != '+' && rest[0] != '-' && rest[0] != '.')
            return std::string(1, trimmed[0]) + " " + read_in_context(rest, read);
    }
    const std::optional<Prepared> changed = Pass(text).run();
    if (!changed) return read(text);
    const Prepared& prepared = *changed;
    if (prepared.cuts.empty()) return read(prepared.text);
    std::string out;
    std::size_t begin = 0;
    const std::string_view whole = prepared.text;
    for (std::size_t k = 0; k <= prepared.cuts.size(); ++k) {
        const std::size_t end = k < prepared.cuts.size() ? prepared.cuts[k] : whole.size();
        const std::string_view written = whole.substr(begin, end - begin);
        const bool kept = std::find(prepared.kept.begin(), prepared.kept.end(), begin) != prepared.kept.end();
        const std::string piece = kept ? std::string(written) : read(written);
        if (!piece.empty()) {
            if (!out.empty()) out += ' ';
            out += piece;
        }
        begin = end;
    }
    return out;
}

bool isDateAfterOfOrFor(std::string_view nextWord) {
    static const std::set<std::string, std::less<>> followers = {
        "", "at", "and", "or", "but", "please", "until", "till", "to", "from", "then", "is", "was", "are", "were",
        "will", "would", "in", "on", "by", "before", "after", "instead", "only", "if", "when", "so", "as", "with"};
    return followers.contains(asciiLowercase(nextWord));
}

bool isDateAfterBe(std::string_view previousWord, std::string_view nextWord) {
    static const std::set<std::string, std::less<>> be = {"is", "was", "'s"}, timeAfter = {"at", "from", "until", "till"};
    return be.contains(asciiLowercase(previousWord)) && timeAfter.contains(asciiLowercase(nextWord));
}

bool isEmergencyNumber(std::string_view number) {
    return number == "911" || number == "999" || number == "112" || number == "000" || number == "111";
}

bool isEmergencyCall(std::string_view verb, std::string_view number) {
    static const std::set<std::string, std::less<>> verbs = {
        "call", "called", "calling", "dial", "dialed", "dialled", "dialing", "dialling",
        "ring", "rang", "ringing", "phone", "phoned", "phoning"};
    return isEmergencyNumber(number) && verbs.contains(asciiLowercase(verb));
}

}  // namespace verbalith::tn::en::context
