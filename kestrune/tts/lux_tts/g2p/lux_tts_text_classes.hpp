// Character classes and text helpers shared by the LuxTts lexicon reader, word rules,
// phonemization and variant selection.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrune::tts::lux_tts_text {

bool isStressMark(char32_t c);
bool isVowelScalar(char32_t c);
// First scalar of a user-perceived character (0 for an empty one).
char32_t firstScalar(std::string_view character);
bool isLetter(char32_t c);
bool isUppercase(char32_t c);
bool isLowercase(char32_t c);
bool isDecimalDigit(char32_t c);
// The word equals its own upper-case form.
bool isAllUppercase(std::string_view word);
// Every U+2019 replaced by an apostrophe.
std::string withPlainApostrophes(std::string_view text);
bool endsWith(std::string_view text, std::string_view ending);

}  // namespace kestrune::tts::lux_tts_text
