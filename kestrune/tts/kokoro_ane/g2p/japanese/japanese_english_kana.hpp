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

}  // namespace kestrune::tts::JapaneseEnglishKana
