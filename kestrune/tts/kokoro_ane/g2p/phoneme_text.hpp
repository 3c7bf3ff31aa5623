// Small text helpers shared by the Latin-script front ends: phoneme strings are edited scalar by
// scalar, written text character by character (extended grapheme clusters).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/unicode/graphemes.hpp"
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

}  // namespace kestrune::tts::phoneme_text
