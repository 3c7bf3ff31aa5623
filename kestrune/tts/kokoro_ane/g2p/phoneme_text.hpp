// Small text helpers shared by the Latin-script front ends: phoneme strings are edited scalar by
// scalar, written text character by character (extended grapheme clusters).
#pragma once

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/unicode/graphemes.hpp"
#include "platform/unicode/normalization.hpp"
#include "platform/unicode/utf8.hpp"

namespace kestrune::tts::phoneme_text {

inline constexpr char32_t primaryStress = U'\u02C8';
inline constexpr char32_t secondaryStress = U'\u02CC';

inline bool isStressMark(char32_t scalar) { return scalar == primaryStress || scalar == secondaryStress; }

inline std::u32string scalars(std::string_view text) {
    std::u32string out;
    for (std::size_t position = 0; position < text.size();) out.push_back(platform::unicode::decodeNext(text, position));
    return out;
}

inline std::string utf8(std::u32string_view scalars) {
    std::string out;
    for (const char32_t scalar : scalars) platform::unicode::appendUtf8(out, scalar);
    return out;
}

inline char32_t firstScalar(std::string_view text) {
    std::size_t position = 0;
    return text.empty() ? U'\0' : platform::unicode::decodeNext(text, position);
}

inline std::vector<std::string> characters(std::string_view text) {
    std::vector<std::string> out;
    for (const auto cluster : platform::unicode::graphemes(text)) out.emplace_back(cluster);
    return out;
}

inline std::string withoutStress(std::string_view text) {
    std::u32string out;
    for (const char32_t scalar : scalars(text))
        if (!isStressMark(scalar)) out.push_back(scalar);
    return utf8(out);
}

inline bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Whether more words of two letters or more are written in lower case than in capitals: capitals
// among them are then initialisms, not a text written in capitals. `Token` has `text` and `isWord`.
template <typename Token>
bool mostlyLowerCase(const std::vector<Token>& tokens) {
    int lower = 0, upper = 0;
    for (const auto& token : tokens) {
        if (!token.isWord || characters(token.text).size() < 2) continue;
        if (token.text != platform::unicode::uppercased(token.text)) ++lower;
        else if (token.text != platform::unicode::lowercased(token.text)) ++upper;
    }
    return lower > upper;
}

// The words a language says a sign with that the voice has no sound for; a sign without a word
// stays as written. With `bracesAsBrackets`, braces and the angle brackets round a name (<file>)
// and tags become round brackets, which the voice pauses at, and are not said.
struct SignWords {
    std::string_view plus, equals, percent, ampersand, underscore;
    std::string_view hash = {}, at = {}, dollar = {}, less = {}, greater = {}, asterisk = {}, tilde = {}, bar = {},
                     caret = {}, backslash = {};
    bool bracesAsBrackets = false;
    // The pause said for a step between menu names (ファイル > 保存) and for an escaped line
    // break or tab (\n, \t); none: the sign's word, and the escape's letter read as a letter.
    std::string_view pause = {};
};

// Whether the backslash at `k` escapes a line break or a tab (保存\n\n別の, \tDPR), which the
// caller reads as a pause with its letter; \name or \uHHHH are no such escape.
inline bool isEscapedBreak(std::string_view text, std::size_t k) {
    if (k + 1 >= text.size() || text[k] != '\\' || (text[k + 1] != 'n' && text[k + 1] != 't' && text[k + 1] != 'r')) return false;
    return k + 2 >= text.size() || !(text[k + 2] >= 'a' && text[k + 2] <= 'z');
}

// The word the sign at `k` is said with, a bracket in its place, or nothing when it is not said.
// An underscore is said only inside a name; elsewhere it is markup (the accelerator of
// Fichier (_F)) and stays, soundless, as does the sign of a named placeholder (%PRODUCTNAME). A
// run of three or more of one sign is a rule line, and a sign that opens the text before a blank
// a bullet, a heading or a prompt (* item, # title, > quote, $ make): neither is said.
inline std::string_view signWord(std::string_view text, std::size_t k, const SignWords& words) {
    const auto isAsciiLetter = [&](std::size_t at) {
        if (at >= text.size()) return false;
        const char c = text[at];
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    };
    const auto isAsciiWordCharacter = [&](std::size_t at) {
        return isAsciiLetter(at) || (at < text.size() && text[at] >= '0' && text[at] <= '9');
    };
    const char sign = text[k];
    switch (sign) {
    case '+': return words.plus;
    case '=': return words.equals;
    case '&': return words.ampersand;
    case '%': {
        std::size_t end = k + 1;
        while (isAsciiLetter(end)) ++end;
        return end - k - 1 < 4 ? words.percent : std::string_view{};  // %s, %ld, %08x: a format's sign is said
    }
    case '_': return k > 0 && isAsciiWordCharacter(k - 1) && isAsciiWordCharacter(k + 1) ? words.underscore : std::string_view{};
    default: break;
    }
    if (words.bracesAsBrackets) {
        if (sign == '{') return "(";
        if (sign == '}') return ")";
        // <file>, <name@host>, <a href="x">, </b>: brackets round a name or a tag, looked for nearby.
        constexpr std::size_t reach = 64;
        const auto opensTag = [&](std::size_t at) { return isAsciiLetter(at + 1) || (at + 1 < text.size() && text[at + 1] == '/'); };
        if (sign == '<' && opensTag(k)) {
            for (std::size_t at = k + 1; at < text.size() && at <= k + reach && text[at] != '<'; ++at)
                if (text[at] == '>') return "(";
        }
        if (sign == '>' && k > 0 && text[k - 1] != ' ') {
            for (std::size_t at = k; at-- > 0 && at + reach >= k && text[at] != '>';)
                if (text[at] == '<' && opensTag(at)) return ")";
        }
    }
    // The marks of a comment in code (/* ... */) are not said.
    if (sign == '*' && ((k > 0 && text[k - 1] == '/') || (k + 1 < text.size() && text[k + 1] == '/'))) return {};
    // Nor is a pointer's star in a declaration (char *name, int **argv, (*handler)(int), char* p,
    // void *),
    // unlike a product's (a * b, x*y) or a pattern's (*.txt).
    if (sign == '*') {
        const auto opensName = [&](std::size_t at) {
            return at < text.size() && (isAsciiLetter(at) || text[at] == '_' || text[at] == '*' || text[at] == '(');
        };
        const bool afterBreak = k == 0 || text[k - 1] == ' ' || text[k - 1] == '(' || text[k - 1] == ',' || text[k - 1] == '*';
        const bool afterType = k > 0 && isAsciiLetter(k - 1) && k + 2 < text.size() && text[k + 1] == ' ' && opensName(k + 2) &&
                               text[k + 2] != '(';
        // A type without a name (void *, const struct tm *).
        const bool unnamed = k >= 2 && text[k - 1] == ' ' && isAsciiLetter(k - 2) && k + 1 < text.size() &&
                             (text[k + 1] == ')' || text[k + 1] == ',');
        if ((afterBreak && opensName(k + 1)) || afterType || unnamed) return {};
    }
    // A step between menu names, blanks on both sides, is a pause: not a comparison, whose sides
    // are numbers or one-letter names (a > b, x > 0).
    if (sign == '>' && !words.pause.empty() && k >= 2 && k + 2 < text.size() && text[k - 1] == ' ' && text[k + 1] == ' ') {
        // A digit, or a numeral the number readers wrote (十 > 五).
        const auto numeral = [](std::string_view character) {
            static constexpr std::string_view numerals[] = {"〇", "一", "二", "三", "四", "五", "六", "七", "八", "九",
                                                            "十", "百", "千", "万", "億", "兆", "零", "两", "点"};
            return std::find(std::begin(numerals), std::end(numerals), character) != std::end(numerals);
        };
        const auto digit = [&](std::size_t at) {
            if (text[at] >= '0' && text[at] <= '9') return true;
            if ((static_cast<unsigned char>(text[at]) & 0x80) == 0) return false;
            // The character ending (before the sign) or starting (after it) at `at`.
            std::size_t first = at, end = at + 1;
            if (at < k) {
                while (first > 0 && (static_cast<unsigned char>(text[first]) & 0xC0) == 0x80) --first;
            } else {
                while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
            }
            return numeral(text.substr(first, end - first));
        };
        const bool oneLetterBefore = isAsciiLetter(k - 2) && (k < 3 || !isAsciiWordCharacter(k - 3));
        const bool oneLetterAfter = isAsciiLetter(k + 2) && !isAsciiWordCharacter(k + 3);
        // A menu's name is written in Japanese or Chinese, or capitalised (Edit > Preferences); a
        // name in small letters is code's (argc > optind, file > out) or a host's.
        const auto isNamePart = [&](std::size_t at) { return isAsciiWordCharacter(at) || text[at] == '.' || text[at] == '_'; };
        std::size_t before = k - 2;
        while (before > 0 && isNamePart(before - 1)) --before;
        const auto opensMenuName = [&](std::size_t at) {
            const char c = text[at];
            return (static_cast<unsigned char>(c) & 0x80) != 0 || (c >= 'A' && c <= 'Z') || c == '[' || c == '(';
        };
        const bool nameBefore = (static_cast<unsigned char>(text[k - 2]) & 0x80) != 0 || text[k - 2] == ']' ||
                                text[k - 2] == ')' || (isAsciiLetter(k - 2) && text[before] >= 'A' && text[before] <= 'Z');
        if (!digit(k - 2) && !digit(k + 2) && !oneLetterBefore && !oneLetterAfter && nameBefore && opensMenuName(k + 2))
            return words.pause;
    }
    std::string_view word;
    switch (sign) {
    case '#': word = words.hash; break;
    case '@': word = words.at; break;
    case '$': word = words.dollar; break;
    case '<': word = words.less; break;
    case '>': word = words.greater; break;
    case '*': word = words.asterisk; break;
    case '~': word = words.tilde; break;
    case '|': word = words.bar; break;
    case '^': word = words.caret; break;
    case '\\':
        if (!words.pause.empty() && isEscapedBreak(text, k)) return words.pause;
        word = words.backslash;
        break;
    default: return {};
    }
    if (word.empty()) return {};
    const auto same = [&](std::size_t at) { return at < text.size() && text[at] == sign; };
    std::size_t first = k;
    while (first > 0 && text[first - 1] == sign) --first;
    std::size_t end = k + 1;
    while (same(end)) ++end;
    if (end - first >= 3) return {};
    std::size_t start = 0;
    while (start < first && text[start] == ' ') ++start;
    if (start == first && (end == text.size() || text[end] == ' ')) return {};
    return word;
}

// Text with the signs that have words written as those words, set apart by blanks: Ctrl+C, a=b,
// %s, R&D, file_name.
inline std::string sayingSigns(std::string_view text, const SignWords& words) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t k = 0; k < text.size(); ++k) {
        const std::string_view word = signWord(text, k, words);
        if (word.empty()) {
            out += text[k];
            continue;
        }
        // Apart from the words beside it, not from a bracket or a mark.
        const auto wordy = [](char c) { return (static_cast<unsigned char>(c) & 0x80) != 0 || std::isalnum(static_cast<unsigned char>(c)) != 0; };
        if (!out.empty() && wordy(out.back())) out += ' ';
        out += word;
        if (k + 1 < text.size() && wordy(text[k + 1])) out += ' ';
    }
    return out;
}

}  // namespace kestrune::tts::phoneme_text
