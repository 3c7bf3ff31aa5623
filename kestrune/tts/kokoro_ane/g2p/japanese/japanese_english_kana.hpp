// An English word in katakana as Japanese borrows it, by its spelling: "Phone" フォーン, "Bay"
// ベイ, "Script" スクリプト, "Git" ギット. A rough reading for the Latin words Japanese text
// mixes in (iPhone, YouTube), not a pronouncing dictionary. Pure.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrune::tts::JapaneseEnglishKana {

// None for a word with anything but ASCII letters.
std::optional<std::string> inKatakana(std::string_view word);

// The katakana Japanese has borrowed a common English word as, in any case (OPEN オープン, news
// ニュース, Menu メニュー), where the spelling would mislead (オペン, ネウス); none for other words.
std::optional<std::string_view> borrowedForm(std::string_view word);

// The word in katakana by its English pronunciation (`phonemes`, the English lexicon's symbols:
// "ðˈæn", "ˈɛɹiə"), as Japanese borrows by ear: than ザン, area エリア, thread スレッド. The
// spelling only says which vowel a weak one (ə) was written with: kernel カーネル, socket
// ソケット. None for a symbol it has no kana for.
std::optional<std::string> fromPronunciation(std::string_view word, std::string_view phonemes);

}  // namespace kestrune::tts::JapaneseEnglishKana
