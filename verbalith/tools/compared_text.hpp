// The form in which the round trip compares a line with what came back: spacing
// is dropped ("$ 5" and "$5", or a space the spoken form put between two Chinese
// characters, are the same text), except between two letters or digits of a
// spaced script, so that numbers and words the line kept apart ("6.57 203.76",
// "2 3", "bundle underscore.js") do not match when they come back joined.
#pragma once

#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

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

// The line with each numeric date and decade as the Japanese and Chinese ways back write
// them once said ("2001-12-31" and "2001/12/31" as "2001年12月31日", "1990s" as
// "1990年代"). Chinese also reads a date with its day first ("31/12/2001", "31-12-2001")
// and a day marked 号 ("12月31号" comes back "12月31日"); Japanese reads the year first only.
inline std::string cjkDatesAsSaid(const std::string& s, bool chinese) {
    const auto isDigit = [&](std::size_t at) { return at < s.size() && s[at] >= '0' && s[at] <= '9'; };
    const auto digitsEnd = [&](std::size_t at) {
        while (isDigit(at)) ++at;
        return at;
    };
    const auto glued = [&](std::size_t at) {   // a letter, digit, point or separator: no date begins or ends here
        const char c = s[at];
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '/' || c == '.' || c == '_';
    };
    std::string out;
    std::size_t i = 0;
    while (i < s.size()) {
        if (isDigit(i) && (i == 0 || !glued(i - 1))) {
            // Three groups of digits, one separator between them ('-' or '/', the same twice).
            std::size_t ends[3];
            std::size_t at = i;
            char separator = 0;
            int groups = 0;
            for (; groups < 3; ++groups) {
                const std::size_t end = digitsEnd(at);
                if (end == at || end - at > 4) break;
                ends[groups] = end;
                if (groups == 2) break;
                if (end >= s.size() || (s[end] != '-' && s[end] != '/') || (separator != 0 && s[end] != separator)) break;
                separator = s[end];
                at = end + 1;
            }
            if (groups == 2 && (ends[2] == s.size() || !glued(ends[2]) || s[ends[2]] == '.')) {
                const std::size_t starts[3] = {i, ends[0] + 1, ends[1] + 1};
                const auto part = [&](int k) { return std::stoi(s.substr(starts[k], ends[k] - starts[k])); };
                const auto length = [&](int k) { return ends[k] - starts[k]; };
                int year = 0, month = 0, day = 0;
                if (length(0) == 4 && length(1) <= 2 && length(2) <= 2) {
                    year = part(0), month = part(1), day = part(2);
                } else if (chinese && length(2) == 4 && length(0) <= 2 && length(1) <= 2) {
                    day = part(0), month = part(1), year = part(2);
                }
                // A full stop after the day may end the sentence, but not begin a version ("2.0.1").
                const bool endsAtPoint = ends[2] < s.size() && s[ends[2]] == '.' && isDigit(ends[2] + 1);
                if (year > 0 && month >= 1 && month <= 12 && day >= 1 && day <= 31 && !endsAtPoint) {
                    out += std::to_string(year) + "\u5e74" + std::to_string(month) + "\u6708" + std::to_string(day) + "\u65e5";
                    i = ends[2];
                    continue;
                }
            }
            // A decade: four digits, a multiple of ten from 1000 on, and "s".
            const std::size_t end = digitsEnd(i);
            if (end - i == 4 && end < s.size() && s[end] == 's' && (end + 1 == s.size() || !glued(end + 1))) {
                const int value = std::stoi(s.substr(i, 4));
                if (value >= 1000 && value % 10 == 0) {
                    out += s.substr(i, 4) + "\u5e74\u4ee3";
                    i = end + 1;
                    continue;
                }
            }
            out.append(s, i, end - i);
            i = end;
            continue;
        }
        // 号 (U+53F7) after the digits of a day that follows a month (月, U+6708).
        if (chinese && s.compare(i, 3, "\xe5\x8f\xb7") == 0 && i > 0 && isDigit(i - 1)) {
            std::size_t start = i;
            while (start > 0 && isDigit(start - 1)) --start;
            if (start >= 3 && s.compare(start - 3, 3, "\xe6\x9c\x88") == 0) {
                out += "\u65e5";
                i += 3;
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

// The line with each clock time "H:MM" as the Japanese way back writes a time said in
// kanji, its hour and minute in plain digits before 時 and 分: "08:58" as "8時58分" and a
// whole hour without its minutes ("9:00" as "9時"). A time with seconds, an hour past 23,
// minutes not in two digits ("1:256"), or a sign or a digit before it ("+05:30") is none.
inline std::string japaneseClockAsSaid(const std::string& s) {
    const auto isDigit = [&](std::size_t at) { return at < s.size() && s[at] >= '0' && s[at] <= '9'; };
    const auto joined = [&](std::size_t at) {   // a letter, digit or sign that makes the time part of a longer word
        const char c = s[at];
        return std::isalnum(static_cast<unsigned char>(c)) || c == ':' || c == '.' || c == ',' || c == '+' || c == '-';
    };
    std::string out;
    std::size_t i = 0;
    while (i < s.size()) {
        if (isDigit(i) && (i == 0 || !joined(i - 1))) {
            const std::size_t colon = isDigit(i + 1) ? i + 2 : i + 1;
            const std::size_t end = colon + 3;
            const bool shaped = colon < s.size() && s[colon] == ':' && isDigit(colon + 1) && isDigit(colon + 2) &&
                                !isDigit(end) && !((end < s.size() && (s[end] == ':' || s[end] == '.')) && isDigit(end + 1));
            if (shaped) {
                const int hour = std::stoi(s.substr(i, colon - i)), minute = std::stoi(s.substr(colon + 1, 2));
                if (hour <= 23 && minute <= 59) {
                    out += std::to_string(hour) + "\u6642";
                    if (minute > 0) out += std::to_string(minute) + "\u5206";
                    i = end;
                    continue;
                }
            }
            while (isDigit(i)) out += s[i++];
            continue;
        }
        out += s[i++];
    }
    return out;
}

// What came back with each comma-grouped number written as plain digits where the line
// held that number ungrouped: the Japanese and Chinese ways back group every number they
// still find in words ("二千零一十一" is "2,011"), so a year or a count read as a number
// comes back grouped with its value kept, a decimal's whole part too. A leading group of 0
// is no grouping they write.
inline std::string groupingUndone(const std::string& back, const std::string& line) {
    const auto isDigit = [](const std::string& t, std::size_t at) { return at < t.size() && t[at] >= '0' && t[at] <= '9'; };
    // A Latin letter glued to the digits makes them part of a name or a code ("0xc8000",
    // "1280x720"), which no reading takes as a number of its own.
    const auto isLetter = [](const std::string& t, std::size_t at) {
        return at < t.size() && std::isalpha(static_cast<unsigned char>(t[at])) != 0;
    };
    // Whether `digits` stand in the line as a number of their own.
    const auto standsInLine = [&](const std::string& digits) {
        for (std::size_t at = line.find(digits); at != std::string::npos; at = line.find(digits, at + 1)) {
            const std::size_t end = at + digits.size();
            const bool before = at > 0 && (isDigit(line, at - 1) || isLetter(line, at - 1) ||
                                           ((line[at - 1] == ',' || line[at - 1] == '.') && isDigit(line, at - 2)));
            const bool after = isDigit(line, end) || isLetter(line, end) ||
                               ((end < line.size() && (line[end] == ',' || line[end] == '.')) && isDigit(line, end + 1));
            if (!before && !after) return true;
        }
        return false;
    };
    std::string out;
    std::size_t i = 0;
    while (i < back.size()) {
        const bool starts = isDigit(back, i) && back[i] != '0' &&
                            !(i > 0 && (isDigit(back, i - 1) || isLetter(back, i - 1) ||
                                        ((back[i - 1] == ',' || back[i - 1] == '.') && isDigit(back, i - 2))));
        if (starts) {
            std::size_t end = i;
            while (isDigit(back, end)) ++end;
            std::string digits = back.substr(i, end - i);
            bool grouped = false;
            // Groups of three after a first of one to three digits.
            while (grouped || digits.size() <= 3) {
                if (!(end < back.size() && back[end] == ',' && isDigit(back, end + 1) && isDigit(back, end + 2) &&
                      isDigit(back, end + 3) && !isDigit(back, end + 4)))
                    break;
                digits.append(back, end + 1, 3);
                end += 4;
                grouped = true;
            }
            // A decimal's whole part is grouped too ("一千九百五十点零" is "1,950.0").
            if (grouped && end < back.size() && back[end] == '.' && isDigit(back, end + 1)) {
                std::size_t fractionEnd = end + 1;
                while (isDigit(back, fractionEnd)) ++fractionEnd;
                digits.append(back, end, fractionEnd - end);
                end = fractionEnd;
            }
            const bool ends = !isLetter(back, end) && !((end < back.size() && (back[end] == ',' || back[end] == '.')) && isDigit(back, end + 1));
            if (grouped && ends && standsInLine(digits)) {
                out += digits;
            } else {
                out.append(back, i, end - i);
            }
            i = end;
            continue;
        }
        out += back[i++];
    }
    return out;
}

// The compared form of a line with its glued units spaced, its numeric dates as said in the
// language ("ja", "zh"; any other code: as the European ways back say them) and its minus
// signs as hyphens: what a line may come back as, in a form both directions allow.
inline std::string comparedAsSaid(const std::string& s, std::string_view lang = {}) {
    const std::string minus = minusSignsAsHyphens(s);
    const bool cjk = lang == "ja" || lang == "zh";
    return comparedText(unitsSpaced(cjk ? cjkDatesAsSaid(minus, lang == "zh") : datesAsSaid(minus)));
}

// Whether what came back of a line is the line in a form both directions allow: as
// comparedAsSaid gives it, and in Japanese and Chinese with the numbers the way back groups,
// the units it writes glued to their numbers ("44100 Hz" as "44100Hz") and, in Japanese, the
// clock times it writes with 時 and 分.
inline bool comesBackAsSaid(const std::string& line, const std::string& back, std::string_view lang) {
    const bool cjk = lang == "ja" || lang == "zh";
    const std::string compared = comparedText(cjk ? unitsSpaced(groupingUndone(back, line)) : back);
    return compared == comparedAsSaid(line, lang) || (lang == "ja" && compared == comparedAsSaid(japaneseClockAsSaid(line), lang));
}

}  // namespace verbalith::tools
