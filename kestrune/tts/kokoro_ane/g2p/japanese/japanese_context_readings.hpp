// The reading of a word of one kanji that its neighbours decide: the dictionary gives such a word
// several entries and the costs pick one whatever stands around it (値 ね for the value あたい,
// 空 そら for the empty から, 間 ま after の for あいだ, the prefix おもて of 表計算).
//
//   JapaneseContextReadings::reading(tokens, k);  // "アタイ" for 値 in この値を
//
// Pure; a word of any other length is rejected at its size.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "kestrune/tts/kokoro_ane/g2p/japanese/japanese_tokenizer.hpp"

namespace kestrune::tts {

struct JapaneseContextReadings {
    // The katakana reading of tokens[k] where the words around it decide it, else nothing.
    static std::optional<std::string_view> reading(const std::vector<JapaneseTokenizer::Word>& tokens, std::size_t k);
};

}  // namespace kestrune::tts
