#include "verbalith/tn/shared/cjk_digits.hpp"

#include <cstring>

#include "platform/unicode/utf8.hpp"

namespace verbalith::tn {

namespace {

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isLatinLetter(char32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// What may not stand right beside a number that is read here: it would belong to a name,
// a version, a path, a clock time or a larger number.
bool bindsNumber(char32_t c) {
    return c != 0 && c < 0x80 && (isLatinLetter(c) || isAsciiDigit(static_cast<char>(c)) ||
                                  std::strchr("_-./:,\\@#&+=~^$", static_cast<char>(c)));
}

char32_t characterBefore(std::string_view text, std::size_t at) {
    if (at == 0) return 0;
    return platform::unicode::decodePrevious(text, at);
}

char32_t characterAt(std::string_view text, std::size_t at) {
    if (at >= text.size()) return 0;
    return platform::unicode::decodeNext(text, at);
}

// "Kerberos 5認証", "[版本2 EABI]": a number beside a Latin word is part of its name.
bool besideLatinWord(std::string_view text, std::size_t begin, std::size_t end) {
    const auto skippable = [](char c) { return c == ' ' || c == ',' || c == ';'; };
    while (begin > 0 && skippable(text[begin - 1])) --begin;
    while (end < text.size() && skippable(text[end])) ++end;
    return (begin > 0 && isLatinLetter(static_cast<unsigned char>(text[begin - 1]))) ||
           (end < text.size() && isLatinLetter(static_cast<unsigned char>(text[end])));
}

constexpr std::string_view ordinalMark = "\xe7\xac\xac";  // 第

}  // namespace

bool is_cjk_character(char32_t c) {
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0x3000 && c <= 0x30FF) || (c >= 0xFF00 && c <= 0xFFEF);
}

std::string speak_digits_beside_cjk(std::string_view sentence,
                                    std::optional<std::string> (*speak)(std::string_view number)) {
    std::string out;
    std::size_t copied = 0;
    std::size_t i = 0;
    while (i < sentence.size()) {
        if (!isAsciiDigit(sentence[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < sentence.size() && isAsciiDigit(sentence[end])) ++end;
        const bool leadingZero = sentence[i] == '0' && end - i > 1;
        // One decimal point, with digits after it, and a percent sign.
        if (end + 1 < sentence.size() && sentence[end] == '.' && isAsciiDigit(sentence[end + 1])) {
            end += 2;
            while (end < sentence.size() && isAsciiDigit(sentence[end])) ++end;
        }
        if (end < sentence.size() && sentence[end] == '%') ++end;
        std::size_t begin = i;
        if (begin >= ordinalMark.size() && sentence.substr(begin - ordinalMark.size(), ordinalMark.size()) == ordinalMark)
            begin -= ordinalMark.size();
        const char32_t before = characterBefore(sentence, begin), after = characterAt(sentence, end);
        // Only the number is said: what a unit, date or currency word after it would say
        // in Latin letters the other direction could not write back.
        // "30万元": a count before a place character is read with it by the other direction.
        const bool beforePlace = after == U'万' || after == U'亿' || after == U'億' || after == U'千' || after == U'百' ||
                                 after == U'十';
        std::optional<std::string> spoken;
        if (!leadingZero && !beforePlace && !bindsNumber(before) && !bindsNumber(after) && !besideLatinWord(sentence, begin, end) &&
            (begin < i || is_cjk_character(before) || is_cjk_character(after))) {
            spoken = speak(sentence.substr(begin, end - begin));
            if (spoken && spoken->find_first_of("0123456789") != std::string::npos) spoken.reset();
        }
        if (spoken) {
            out.append(sentence, copied, begin - copied);
            if (!out.empty() && out.back() != ' ') out += ' ';
            out += *spoken;
            if (end < sentence.size() && sentence[end] != ' ') out += ' ';
            copied = end;
        }
        i = end;
    }
    if (copied == 0) return std::string(sentence);
    out.append(sentence, copied);
    return out;
}

}  // namespace verbalith::tn
