// Readings of common Mandarin polyphones that the characters beside them decide, for when no
// classifier is at hand: 长 after a degree word is cháng (很长), 觉 for sleep after 睡 or 好 is
// jiào (好觉, not 觉得), 得 after a person and before a verb is děi (你得去), 还 before money or
// before a person and what is given back is huán (我还你钱), and a word in Latin letters
// is said by the Chinese names of its letters (GDP, App, iPhone): the front end holds no English
// pronunciations, and the voice cannot say Latin letters as they are.
//
// Pure functions over tables built once.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::tts::MandarinContextReadings {

// The reading (tone-marked pinyin, as the dictionaries write it: "cháng") of the character at `at` among `chars` (one
// character a string), or none when its context decides nothing.
std::optional<std::string> reading(const std::vector<std::string>& chars, std::size_t at);

// Letter names of a run of ASCII letters as tone-numbered pinyin syllables ("GDP" ji4 di4 pi4);
// none for any other text.
std::optional<std::vector<std::string>> letterNames(std::string_view letters);

}  // namespace kestrune::tts::MandarinContextReadings
