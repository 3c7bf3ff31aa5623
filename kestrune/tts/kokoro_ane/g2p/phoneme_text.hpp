// Small text helpers shared by the Latin-script front ends: phoneme strings are edited scalar by
// scalar, written text character by character (extended grapheme clusters).
#pragma once

#include <cctype>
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

// The words a language says a sign with that the voice has no sound for.
struct SignWords {
    std::string_view plus, equals, percent, ampersand, underscore;
};

// Text with those signs written as words, set apart by blanks: Ctrl+C, a=b, %s, R&D, file_name.
// An underscore is said only inside a name; elsewhere it is markup (the accelerator of
// Fichier (_F)) and stays, soundless, as does the sign of a named placeholder (%PRODUCTNAME).
inline std::string sayingSigns(std::string_view text, const SignWords& words) {
    const auto isAsciiWordCharacter = [&](std::size_t k, bool digits) {
        if (k >= text.size()) return false;
        const char c = text[k];
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (digits && c >= '0' && c <= '9');
    };
    std::string out;
    out.reserve(text.size());
    for (std::size_t k = 0; k < text.size(); ++k) {
        std::string_view word;
        switch (text[k]) {
        case '+': word = words.plus; break;
        case '=': word = words.equals; break;
        case '&': word = words.ampersand; break;
        case '%': {
            std::size_t end = k + 1;
            while (isAsciiWordCharacter(end, false)) ++end;
            if (end - k - 1 < 4) word = words.percent;  // %s, %ld, %08x: a format's sign is said
            break;
        }
        case '_':
            if (k > 0 && isAsciiWordCharacter(k - 1, true) && isAsciiWordCharacter(k + 1, true)) word = words.underscore;
            break;
        default: break;
        }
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
