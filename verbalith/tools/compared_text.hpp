// The form in which the round trip compares a line with what came back: spacing
// is dropped ("$ 5" and "$5", or a space the spoken form put between two Chinese
// characters, are the same text), except between two letters or digits of a
// spaced script, so that numbers and words the line kept apart ("6.57 203.76",
// "2 3", "bundle underscore.js") do not match when they come back joined.
#pragma once

#include <cctype>
#include <cstddef>
#include <string>

namespace verbalith::tools {

// The bytes of the digit that starts at `at` (ASCII, Devanagari U+0966..U+096F or
// full-width U+FF10..U+FF19), or 0.
inline std::size_t digitLength(const std::string& s, std::size_t at) {
    if (at >= s.size()) return 0;
    if (s[at] >= '0' && s[at] <= '9') return 1;
    if (at + 2 >= s.size()) return 0;
    const auto c = static_cast<unsigned char>(s[at + 2]);
    if (s.compare(at, 2, "\xe0\xa5") == 0 && c >= 0xa6 && c <= 0xaf) return 3;
    if (s.compare(at, 2, "\xef\xbc") == 0 && c >= 0x90 && c <= 0x99) return 3;
    return 0;
}

// The bytes of the space that starts at `at`: ASCII spacing, U+3000, and the
// no-break spaces U+00A0 and U+202F that some routes write; else 0.
inline std::size_t spaceLength(const std::string& s, std::size_t at) {
    if (s[at] == ' ' || s[at] == '\t' || s[at] == '\n') return 1;
    if (s.compare(at, 3, "\xe3\x80\x80") == 0 || s.compare(at, 3, "\xe2\x80\xaf") == 0) return 3;
    if (s.compare(at, 2, "\xc2\xa0") == 0) return 2;
    return 0;
}

// The bytes of the letter or digit that starts at `at` in a script that spaces
// its words (Latin, Greek, Cyrillic, Devanagari), or 0. Chinese and Japanese
// characters are none: a space between two of them does not count.
inline std::size_t wordCharacterLength(const std::string& s, std::size_t at) {
    if (const std::size_t n = digitLength(s, at)) return n;
    const auto c = static_cast<unsigned char>(s[at]);
    if (c < 0x80) return std::isalpha(c) ? 1 : 0;
    if ((c >> 5) != 6 && (c >> 4) != 14) return 0;
    const std::size_t n = (c >> 5) == 6 ? 2 : 3;
    if (at + n > s.size()) return 0;
    char32_t code = c & (n == 2 ? 0x1F : 0x0F);
    for (std::size_t k = 1; k < n; ++k) code = (code << 6) | (static_cast<unsigned char>(s[at + k]) & 0x3F);
    const bool letter = (code >= 0xC0 && code <= 0x24F && code != 0xD7 && code != 0xF7) ||
                        (code >= 0x370 && code <= 0x52F) ||
                        (code >= 0x900 && code <= 0x97F && code != 0x964 && code != 0x965);
    return letter ? n : 0;
}

inline std::string comparedText(const std::string& s) {
    std::string out;
    std::size_t lastWordEnd = std::string::npos;   // where in `out` the last letter or digit ended
    bool spaced = false;
    for (std::size_t i = 0; i < s.size();) {
        if (const std::size_t n = spaceLength(s, i)) {
            spaced = true;
            i += n;
            continue;
        }
        const std::size_t word = wordCharacterLength(s, i);
        if (spaced && word > 0 && lastWordEnd == out.size()) out += ' ';
        spaced = false;
        const std::size_t n = word > 0 ? word : 1;
        out.append(s, i, n);
        i += n;
        if (word > 0) lastWordEnd = out.size();
    }
    return out;
}

// The line with a space put between a number and the unit glued to it ("1.6mm)" gives
// "1.6 mm)", "3V." gives "3 V."): a word that is a number, then letters, then nothing but
// marks. Said aloud the two are one ("one point six millimeters"), and the way back
// writes a unit apart from its number, so a glued unit that comes back spaced is a form
// both directions allow. Letters before the digits ("idf2vrml") or digits after the
// letters ("74LS00") make a name, which keeps its spelling.
inline std::string unitsSpaced(const std::string& s) {
    std::string out;
    std::size_t i = 0;
    while (i < s.size()) {
        if (const std::size_t n = spaceLength(s, i)) {
            out.append(s, i, n);
            i += n;
            continue;
        }
        std::size_t end = i;
        while (end < s.size() && spaceLength(s, end) == 0) ++end;
        std::size_t at = i;
        while (at < end && wordCharacterLength(s, at) == 0) ++at;   // an opening bracket or quote
        const std::size_t numberBegin = at;
        while (at < end && (digitLength(s, at) > 0 ||
                            ((s[at] == '.' || s[at] == ',') && at > numberBegin && digitLength(s, at + 1) > 0)))
            at += digitLength(s, at) > 0 ? digitLength(s, at) : 1;
        const std::size_t unitBegin = at;
        while (at < end && wordCharacterLength(s, at) > 0 && digitLength(s, at) == 0) at += wordCharacterLength(s, at);
        const std::size_t unitEnd = at;
        while (at < end && wordCharacterLength(s, at) == 0) ++at;
        const bool glued = unitBegin > numberBegin && unitEnd > unitBegin && at == end;
        out.append(s, i, unitBegin - i);
        if (glued) out += ' ';
        out.append(s, unitBegin, end - unitBegin);
        i = end;
    }
    return out;
}

// The line with each numeric date as the way back writes it once said ("2010-08-09" as
// "august 9 2010", "21/08/2010" as "21 august 2010", "08/21/2010" as "august 21 2010"):
// said aloud a date has lost the shape it was written in, so it comes back in the one
// the way back gives every spoken date.
inline std::string datesAsSaid(const std::string& s) {
    static const char* const months[] = {"january", "february", "march",     "april",   "may",      "june",
                                         "july",    "august",   "september", "october", "november", "december"};
    const auto digitsAt = [&](std::size_t at, std::size_t n) {
        if (at + n > s.size()) return false;
        for (std::size_t k = 0; k < n; ++k)
            if (s[at + k] < '0' || s[at + k] > '9') return false;
        return true;
    };
    const auto value = [&](std::size_t at, std::size_t n) { return std::stoi(s.substr(at, n)); };
    std::string out;
    std::size_t i = 0;
    while (i < s.size()) {
        const bool wordStart =
            i == 0 || !(std::isalnum(static_cast<unsigned char>(s[i - 1])) || s[i - 1] == '-' || s[i - 1] == '/' || s[i - 1] == '.');
        const auto ends = [&](std::size_t at) {
            return at == s.size() || !(std::isalnum(static_cast<unsigned char>(s[at])) || s[at] == '-' || s[at] == '/');
        };
        if (wordStart && digitsAt(i, 4) && i + 10 <= s.size() && s[i + 4] == '-' && digitsAt(i + 5, 2) && s[i + 7] == '-' &&
            digitsAt(i + 8, 2) && ends(i + 10)) {
            const int month = value(i + 5, 2), day = value(i + 8, 2);
            if (month >= 1 && month <= 12 && day >= 1 && day <= 31) {
                out += std::string(months[month - 1]) + " " + std::to_string(day) + " " + s.substr(i, 4);
                i += 10;
                continue;
            }
        }
        if (wordStart && digitsAt(i, 2) && i + 10 <= s.size() && s[i + 2] == '/' && digitsAt(i + 3, 2) && s[i + 5] == '/' &&
            digitsAt(i + 6, 4) && ends(i + 10)) {
            const int a = value(i, 2), b = value(i + 3, 2);
            const std::string year = s.substr(i + 6, 4);
            if (a >= 13 && a <= 31 && b >= 1 && b <= 12) {
                out += std::to_string(a) + " " + months[b - 1] + " " + year;
                i += 10;
                continue;
            }
            if (a >= 1 && a <= 12 && b >= 1 && b <= 31) {
                out += std::string(months[a - 1]) + " " + std::to_string(b) + " " + year;
                i += 10;
                continue;
            }
        }
        out += s[i++];
    }
    return out;
}

// The line with each minus sign U+2212 as the ASCII hyphen-minus, which the way back writes
// for every minus said ("\u221245" said "minus forty five" comes back "-45").
inline std::string minusSignsAsHyphens(std::string s) {
    for (std::size_t at = s.find("\xe2\x88\x92"); at != std::string::npos; at = s.find("\xe2\x88\x92", at + 1)) s.replace(at, 3, "-");
    return s;
}

// The compared form of a line with its glued units spaced, its numeric dates as said and its
// minus signs as hyphens: what a line may come back as, in a form both directions allow.
inline std::string comparedAsSaid(const std::string& s) {
    return comparedText(unitsSpaced(datesAsSaid(minusSignsAsHyphens(s))));
}

}  // namespace verbalith::tools
