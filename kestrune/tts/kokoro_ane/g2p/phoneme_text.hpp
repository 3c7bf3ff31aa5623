// Small text helpers shared by the Latin-script front ends: phoneme strings are edited scalar by
// scalar, written text character by character (extended grapheme clusters).
#pragma once

#include <algorithm>
#include <cctype>
#include <iterator>
#include <optional>
#include <string>
#include <set>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "kestrune/tts/shared/times_for_star.hpp"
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

// Whether the text holds a small ASCII letter, which no text written in capitals does: most words
// are told so without the case mapping.
inline bool hasAsciiLowerCase(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// Whether the mark opens a quotation or a bracket: the word before it runs on into what it
// opens (de «Mapear», la “media”), where a closing or a stop ends the phrase and stresses it.
inline bool opensQuotationOrBracket(std::string_view mark) { return mark == "“" || mark == "«" || mark == "("; }

// Whether more words of two letters or more are written in lower case than in capitals: capitals
// among them are then initialisms, not a text written in capitals. `Token` has `text` and `isWord`.
template <typename Token>
bool mostlyLowerCase(const std::vector<Token>& tokens) {
    int lower = 0, upper = 0;
    for (const auto& token : tokens) {
        if (!token.isWord || platform::unicode::graphemeCount(token.text) < 2) continue;
        if (hasAsciiLowerCase(token.text) || token.text != platform::unicode::uppercased(token.text)) ++lower;
        else if (token.text != platform::unicode::lowercased(token.text)) ++upper;
    }
    return lower > upper;
}

// The parts of a word with a capital inside among small letters (iPhone, hostApplication,
// iOSApp): a part ends before a capital after a small letter, and before the last capital of a
// run that a small letter follows (i, OS, App). None for any other word.
inline std::vector<std::string_view> mixedCaseParts(std::string_view word) {
    const auto isUpper = [](char c) { return c >= 'A' && c <= 'Z'; };
    const auto isLower = [](char c) { return c >= 'a' && c <= 'z'; };
    bool lower = false, innerCapital = false;
    for (std::size_t k = 0; k < word.size(); ++k) {
        lower = lower || isLower(word[k]);
        innerCapital = innerCapital || (k > 0 && isUpper(word[k]));
    }
    if (!lower || !innerCapital) return {};
    std::vector<std::string_view> parts;
    for (std::size_t at = 0; at < word.size();) {
        std::size_t end = at + 1;
        while (end < word.size() && !(isUpper(word[end]) && isLower(word[end - 1])) &&
               !(isUpper(word[end]) && end + 1 < word.size() && isLower(word[end + 1]) && isUpper(word[end - 1])))
            ++end;
        parts.push_back(word.substr(at, end - at));
        at = end;
    }
    return parts;
}

// The words a language says a sign with that the voice has no sound for; a sign without a word
// stays as written. With `bracesAsBrackets`, braces and the angle brackets round a name (<file>)
// and tags become round brackets, which the voice pauses at, and are not said.
struct SignWords {
    std::string_view plus, equals, percent, ampersand, underscore;
    std::string_view hash = {}, at = {}, dollar = {}, less = {}, greater = {}, asterisk = {}, tilde = {}, bar = {},
                     caret = {}, backslash = {};
    // A backquote standing alone, a key's name (Ctrl+`, the key `); one that opens or closes code
    // (`name`) is not said.
    std::string_view backquote = {};
    // Words after a sign that opens the text and a blank that speak of the sign (^ 記号, * を 2 回):
    // it is named, not a bullet.
    std::span<const std::string_view> speakingOfTheSign = {};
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
// Where a text's first comment opener and last closer are, found once for a pass over all of
// its signs: a search from each star beside a slash would make "/* /* /* ..." quadratic.
struct CommentMarks {
    std::size_t firstOpen = std::string_view::npos, lastClose = std::string_view::npos;
    bool found = false;
};

inline std::string_view signWord(std::string_view text, std::size_t k, const SignWords& words, CommentMarks* marks = nullptr) {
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
        // A name may be written in Japanese or Chinese (<状態メッセージ>).
        const auto opensTag = [&](std::size_t at) {
            return isAsciiLetter(at + 1) || (at + 1 < text.size() && (text[at + 1] == '/' || (static_cast<unsigned char>(text[at + 1]) & 0x80) != 0));
        };
        if (sign == '<' && opensTag(k)) {
            for (std::size_t at = k + 1; at < text.size() && at <= k + reach && text[at] != '<'; ++at)
                if (text[at] == '>') return "(";
        }
        if (sign == '>' && k > 0 && text[k - 1] != ' ') {
            for (std::size_t at = k; at-- > 0 && at + reach >= k && text[at] != '>';)
                if (text[at] == '<' && opensTag(at)) return ")";
        }
    }
    // Nor is the mark of a placeholder's name ({ $count }, {$name}, { NUMBER($total) }) or of a positional
    // conversion (%1$S, %2$d, and %一$S where the numbers were written in Chinese): the slot is
    // read by its name or its conversion, and the mark is left out where a dollar would be said.
    if (sign == '$' && isAsciiLetter(k + 1)) {
        std::size_t before = k;
        while (before > 0 && text[before - 1] == ' ') --before;
        std::size_t digits = k;
        for (bool more = true; more && digits > 0;) {
            more = false;
            if (text[digits - 1] >= '0' && text[digits - 1] <= '9') {
                --digits;
                more = true;
            } else if (digits >= 3) {
                static constexpr std::string_view numerals[] = {"〇", "一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};
                const std::string_view character = text.substr(digits - 3, 3);
                if (std::find(std::begin(numerals), std::end(numerals), character) != std::end(numerals)) {
                    digits -= 3;
                    more = true;
                }
            }
        }
        // A placeholder's function takes the name too: { NUMBER($total) }, { DATETIME($now) }.
        std::size_t function = before > 0 && text[before - 1] == '(' ? before - 1 : 0;
        while (function > 0 && text[function - 1] >= 'A' && text[function - 1] <= 'Z') --function;
        const bool argument = function + 1 < before && function > 0 && (text[function - 1] == '{' || text[function - 1] == ' ');
        if ((before > 0 && text[before - 1] == '{') || argument || (digits < k && digits > 0 && text[digits - 1] == '%'))
            return words.dollar.empty() ? std::string_view{} : std::string_view(" ");
    }
    if (sign == '`') {
        const auto apart = [&](std::size_t at, bool after) {
            if (at >= text.size()) return true;
            const char c = text[at];
            return c == ' ' || c == '\t' || (after ? std::string_view(",.;:)") : std::string_view("+(")).find(c) != std::string_view::npos ||
                   (after && (static_cast<unsigned char>(c) & 0x80) != 0);
        };
        return (k == 0 || apart(k - 1, false)) && apart(k + 1, true) ? words.backquote : std::string_view{};
    }
    // The marks of emphasis round words (*vector bus*, **重要**) are not said: one or two stars
    // after a blank or the text's start before a word, closed by as many after a word before a
    // blank or a mark.
    if (sign == '*') {
        std::size_t runStart = k, runEnd = k + 1;
        while (runStart > 0 && text[runStart - 1] == '*') --runStart;
        while (runEnd < text.size() && text[runEnd] == '*') ++runEnd;
        const auto closes = [&](std::size_t from, std::size_t to) {
            return from > 0 && text[from - 1] != ' ' &&
                   (to >= text.size() || std::string_view(" ,.;:)!?").find(text[to]) != std::string_view::npos ||
                    (static_cast<unsigned char>(text[to]) & 0x80) != 0);
        };
        const auto opens = [&](std::size_t from, std::size_t to) {
            return (from == 0 || text[from - 1] == ' ' || text[from - 1] == '(') && to < text.size() &&
                   std::string_view(" *./").find(text[to]) == std::string_view::npos;
        };
        const std::size_t length = runEnd - runStart;
        const std::string_view marks = text.substr(runStart, length);
        if (length <= 2 && opens(runStart, runEnd)) {
            const std::size_t next = text.find(marks, runEnd + 1);
            if (next != std::string_view::npos && closes(next, next + length) && (next + length >= text.size() || text[next + length] != '*'))
                return {};
        } else if (length <= 2 && runStart > 0 && closes(runStart, runEnd)) {
            const std::size_t previous = text.rfind(marks, runStart - 1);
            if (previous != std::string_view::npos && previous + length < runStart && opens(previous, previous + length) &&
                (previous == 0 || text[previous - 1] != '*'))
                return {};
        }
    }
    // The marks of a comment in code (/* ... */) are not said; a mark without its pair is what a
    // message speaks of (错误：太多 */), and is.
    if (sign == '*') {
        const bool opens = k > 0 && text[k - 1] == '/', closes = k + 1 < text.size() && text[k + 1] == '/';
        CommentMarks here;
        CommentMarks& known = marks ? *marks : here;
        if ((opens || closes) && !known.found) known = {text.find("/*"), text.rfind("*/"), true};
        if ((opens && known.lastClose != std::string_view::npos && known.lastClose >= k + 1) ||
            (closes && k >= 2 && known.firstOpen != std::string_view::npos && known.firstOpen <= k - 2))
            return {};
    }
    // Nor is a pointer's star in a declaration (char *name, int **argv, (*handler)(int), char* p,
    // void *),
    // unlike a product's (a * b, x*y) or a pattern's (*.txt).
    if (sign == '*') {
        // Stars before a name (**argv); two before nothing are the power's sign (^ or **).
        const auto opensName = [&](std::size_t at) {
            while (at < text.size() && text[at] == '*') ++at;
            return at < text.size() && (isAsciiLetter(at) || text[at] == '_' || text[at] == '(');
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
        // A numeral that begins a word after a menu's name (設定 > 一般, 表示 > 一覧) is no number.
        const auto numberAfter = [&] {
            if (!digit(k + 2) || (static_cast<unsigned char>(text[k + 2]) & 0x80) == 0) return digit(k + 2);
            std::size_t next = k + 3;
            while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
            const auto lead = next < text.size() ? static_cast<unsigned char>(text[next]) : 0;
            if (lead < 0xE4 || lead > 0xE9 || next + 3 > text.size()) return true;
            return numeral(text.substr(next, 3)) || digit(k - 2);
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
        if (!digit(k - 2) && !numberAfter() && !oneLetterBefore && !oneLetterAfter && nameBefore && opensMenuName(k + 2))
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
    if (start == first && (end == text.size() || text[end] == ' ')) {
        std::size_t after = end;
        while (after < text.size() && text[after] == ' ') ++after;
        const bool named = end < text.size() && std::any_of(words.speakingOfTheSign.begin(), words.speakingOfTheSign.end(),
                                                            [&](std::string_view start) { return text.substr(after).starts_with(start); });
        // A comparison with a number is no quote (> 0 代表居中, < 〇なら左): its sign is said. A 一
        // that begins a word (> 一般) is no number.
        static constexpr std::string_view numerals[] = {"〇", "零", "二", "三", "四", "五", "六", "七", "八", "九", "十", "百", "千"};
        static constexpr std::string_view afterOne[] = {" ", "十", "百", "千", "万", "亿", "億", "点"};
        const std::string_view rest = text.substr(std::min(after, text.size()));
        const auto startsWithOneOf = [](std::string_view text, std::span<const std::string_view> starts) {
            return std::any_of(starts.begin(), starts.end(), [&](std::string_view start) { return text.starts_with(start); });
        };
        const bool number = (!rest.empty() && rest[0] >= '0' && rest[0] <= '9') || startsWithOneOf(rest, numerals) ||
                            rest == "一" || (rest.starts_with("一") && startsWithOneOf(rest.substr(3), afterOne));
        const bool comparison = (sign == '<' || sign == '>') && end - first == 1 && after > end && number;
        if (!named && !comparison) return {};
    }
    return word;
}

// Text of a catalogue or a page without its markup, as a reader sees it: the five named
// character references written as their signs (&lt;name&gt; is <name>), and the tags of a page
// left out (<strong>, <a href="x">, </a>, <br/>). A tag is one that is closed later in the text,
// has attributes or closes itself (and <br>); a name in angle brackets (<file>, <user@host>) stays.
// The text itself where it has neither, else the text written into `storage`.
inline std::string_view withoutMarkup(std::string_view text, std::string& storage) {
    if (text.find('&') == std::string_view::npos && text.find('<') == std::string_view::npos) return text;
    static constexpr std::pair<std::string_view, std::string_view> references[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}, {"&quot;", "\""}, {"&apos;", "'"}};
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t k = 0; k < text.size();) {
        const std::size_t sign = std::min(text.find('&', k), text.size());
        decoded.append(text, k, sign - k);
        k = sign;
        if (k == text.size()) break;
        bool replaced = false;
        for (const auto& [reference, written] : references) {
            if (text.substr(k, reference.size()) == reference) {
                decoded += written;
                k += reference.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) decoded += text[k++];
    }
    const auto isNameCharacter = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == ':';
    };
    const auto isWordCharacter = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    // The tag at `k`: its name and where its '>' is, or none. It ends before the next '<'.
    struct Tag {
        std::string_view name, inside;
        std::size_t end;
        bool closing;
    };
    const std::string_view all(decoded);
    const auto tagAt = [&](std::size_t k) -> std::optional<Tag> {
        const bool closing = k + 1 < all.size() && all[k + 1] == '/';
        const std::size_t nameStart = k + (closing ? 2 : 1);
        std::size_t nameEnd = nameStart;
        while (nameEnd < all.size() && isNameCharacter(all[nameEnd])) ++nameEnd;
        if (nameEnd == nameStart || std::isalpha(static_cast<unsigned char>(all[nameStart])) == 0 || nameEnd == all.size() ||
            (all[nameEnd] != '>' && all[nameEnd] != ' ' && all[nameEnd] != '/'))
            return std::nullopt;
        const std::size_t end = all.find_first_of("<>", nameEnd);
        if (end == std::string_view::npos || all[end] != '>') return std::nullopt;
        return Tag{all.substr(nameStart, nameEnd - nameStart), all.substr(nameEnd, end - nameEnd), end, closing};
    };
    std::set<std::string_view> closed;
    for (std::size_t k = all.find('<'); k != std::string_view::npos; k = all.find('<', k + 1))
        if (const auto tag = tagAt(k); tag && tag->closing && tag->inside.empty()) closed.insert(tag->name);
    closed.insert("br");  // a line break in a page is never closed
    std::string out;
    out.reserve(decoded.size());
    for (std::size_t k = 0; k < all.size();) {
        const std::size_t open = std::min(all.find('<', k), all.size());
        out.append(all, k, open - k);
        k = open;
        if (k == all.size()) break;
        const auto tag = tagAt(k);
        if (tag && ((tag->closing && tag->inside.empty()) || tag->inside.find('=') != std::string_view::npos ||
                    (!tag->inside.empty() && tag->inside.back() == '/') || closed.contains(tag->name))) {
            // Apart from the words beside it where it stood between two.
            if (!out.empty() && isWordCharacter(out.back()) && tag->end + 1 < all.size() && isWordCharacter(all[tag->end + 1]))
                out += ' ';
            k = tag->end + 1;
            continue;
        }
        out += all[k++];
    }
    // A text of nothing but tags shows them (an example of the markup): it is read as written.
    storage = out.find_first_not_of(" \t") == std::string::npos ? std::move(decoded) : std::move(out);
    return storage;
}

// Text with the signs that have words written as those words, set apart by blanks: Ctrl+C, a=b,
// %s, R&D, file_name.
inline std::string sayingSigns(std::string_view text, const SignWords& words) {
    std::string out;
    out.reserve(text.size());
    CommentMarks marks;
    for (std::size_t k = 0; k < text.size(); ++k) {
        const std::string_view word = signWord(text, k, words, &marks);
        if (word.empty()) {
            out += text[k];
            continue;
        }
        // Apart from the words beside it, not from a bracket or a mark.
        const auto wordy = [](char c) { return (static_cast<unsigned char>(c) & 0x80) != 0 || std::isalnum(static_cast<unsigned char>(c)) != 0; };
        if (!out.empty() && wordy(out.back())) out += ' ';
        out += word;
        // A field taken by name (%(birth_date)s, %(value).2f) is said by its name's words, its
        // brackets and underscores as blanks, with its conversion after: the bracket glued to
        // the conversion's letter would lose both.
        if (text[k] == '%' && k + 2 < text.size() && text[k + 1] == '(') {
            std::size_t close = k + 2;
            while (close < text.size() && (std::isalnum(static_cast<unsigned char>(text[close])) != 0 || text[close] == '_')) ++close;
            if (close > k + 2 && close < text.size() && text[close] == ')' && std::isalpha(static_cast<unsigned char>(text[k + 2])) != 0) {
                out += ' ';
                for (std::size_t c = k + 2; c < close; ++c) out += text[c] == '_' ? ' ' : text[c];
                out += ' ';
                k = close;
                while (k + 1 < text.size() && std::string_view("-+ #0'.").find(text[k + 1]) != std::string_view::npos) ++k;
                continue;
            }
        }
        // A conversion's flags are not said (%'d, %-5d, %+d): they would glue to the sign's word.
        if (text[k] == '%') {
            std::size_t flags = k + 1;
            while (flags < text.size() && std::string_view("-+ #0'").find(text[flags]) != std::string_view::npos) ++flags;
            if (flags > k + 1 && flags < text.size() && std::isalnum(static_cast<unsigned char>(text[flags])) != 0) {
                out += ' ';
                k = flags - 1;
                continue;
            }
        }
        if (k + 1 < text.size() && wordy(text[k + 1])) out += ' ';
    }
    return out;
}

// The words of the signs of arithmetic outside ASCII, which a catalogue of a calculator or a
// manual of values writes (√2, ±5%, 4×2, 15÷100, 7−3, 1.1 ≈ 1.2) and the voice has no sound for.
struct MathSignWords {
    std::string_view root, plusMinus, times, dividedBy, minus, negative, approximately;
};

// Numbers parted by a slash after a name in Latin letters are its versions or sizes, one or the
// other (Outlook Express 5/6, Office 97/2000, WEP 40/128), not a fraction: a pause between them.
inline std::string versionsAfterName(std::string_view text) {
    std::string out(text);
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    for (std::size_t slash = out.find('/'); slash != std::string::npos; slash = out.find('/', slash + 1)) {
        std::size_t first = slash;
        while (first > 0 && digit(out[first - 1])) --first;
        std::size_t end = slash + 1;
        while (end < out.size() && digit(out[end])) ++end;
        if (first == slash || end == slash + 1 || first < 2 || out[first - 1] != ' ' || !letter(out[first - 2])) continue;
        if (end < out.size() && (digit(out[end]) || out[end] == '/' || (out[end] == '.' && end + 1 < out.size() && digit(out[end + 1]))))
            continue;
        std::size_t name = first - 1;
        while (name > 0 && letter(out[name - 1])) --name;
        if (out[name] < 'A' || out[name] > 'Z' || (name > 0 && (digit(out[name - 1]) || out[name - 1] == '_'))) continue;
        out.replace(slash, 1, "、");
    }
    return out;
}

// Text with those signs written as their words, before the text normalizer reads the numbers
// beside them: a minus before a number and after none is its sign (−5), else the operation (7−3,
// the key M−); a star between operands is times. A sign
// without a word stays for the normalizer, which reads it between numbers.
inline std::string sayingMathSigns(std::string_view given, const MathSignWords& words) {
    std::string starred;
    std::string_view text = given;
    if (given.find('*') != std::string_view::npos) text = starred = timesForStar(given);
    if (text.find("\xC2\xB1") == std::string_view::npos && text.find("\xC3") == std::string_view::npos &&
        text.find("\xE2\x88") == std::string_view::npos && text.find("\xE2\x89") == std::string_view::npos)
        return std::string(text);
    const std::pair<std::string_view, std::string_view> signs[] = {
        {"√", words.root}, {"±", words.plusMinus}, {"×", words.times}, {"÷", words.dividedBy}, {"≈", words.approximately}};
    std::string out;
    out.reserve(text.size());
    for (std::size_t k = 0; k < text.size();) {
        if (const auto lead = static_cast<unsigned char>(text[k]); lead != 0xC2 && lead != 0xC3 && lead != 0xE2) {
            out += text[k++];
            continue;
        }
        const std::string_view rest = text.substr(k);
        const auto sign = std::find_if(std::begin(signs), std::end(signs), [&](const auto& s) { return rest.starts_with(s.first); });
        const std::size_t last = out.find_last_not_of(" \t");
        const bool afterNumber = last != std::string::npos && out[last] >= '0' && out[last] <= '9';
        const std::size_t after = k + std::string_view("−").size();
        const bool beforeNumber = after < text.size() && text[after] >= '0' && text[after] <= '9';
        const std::string_view word = sign != std::end(signs) ? sign->second
                                      : rest.starts_with("−")  ? (!afterNumber && beforeNumber ? words.negative : words.minus)
                                                               : std::string_view{};
        if (!word.empty()) {
            out += word;
            k += sign != std::end(signs) ? sign->first.size() : std::string_view("−").size();
        } else {
            out += text[k++];
        }
    }
    return out;
}

}  // namespace kestrune::tts::phoneme_text
