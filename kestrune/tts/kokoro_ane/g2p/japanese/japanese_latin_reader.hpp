// Latin letters in Japanese text written in kana, as a Japanese speaker reads them, before the
// tokenizer sees them: a unit after a number (5kg, 100m, 5%, 30℃) by its name in katakana, a run
// of capitals by the names of its letters (AI, API, GDP) unless English says it as a word (LINE,
// NASA), a word with a capital inside (iPhone,
// YouTube) part by part in katakana, a word that is romaji (sushi, Tokyo) in hiragana, and a
// capitalised word that is not (Phone, Apple) in katakana. Other Latin words stay as they are.
// Given the words Japanese has (`japaneseWord`, in hiragana), a word in small letters is romaji
// only where it spells one of them (sushi すし), else English (rename, unshare: リネーム, not れなめ).
//
//   JapaneseLatinReader::inKana("五kgのAI");  // "五キログラムのエーアイ"
//
// Pure functions over tables built once.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kestrune::tts::JapaneseLatinReader {

// An English word's pronunciation in the English lexicon's symbols, none when it has none.
using EnglishPronunciation = std::function<std::optional<std::string>(std::string_view word)>;

// With `english`, an English word is written in katakana by how it is said (than ザン), else by
// its spelling.
std::string inKana(std::string_view text, const std::function<bool(std::string_view)>& japaneseWord = {},
                   const EnglishPronunciation& english = {});

// A romaji word in hiragana ("sushi" すし, "Tōkyō" is not romaji here), none when the word is
// not made of romaji syllables throughout.
std::optional<std::string> romajiInHiragana(std::string_view word);

}  // namespace kestrune::tts::JapaneseLatinReader
