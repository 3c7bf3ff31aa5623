// Japanese spoken-to-written ordinals: the kanji number in front of 番目 and behind 第
// in plain digits, the markers kept ("第三章" is "第3章", "三番目" "3番目"; never grouped).
#pragma once

#include <string>
#include <string_view>

namespace verbalith::itn::ja::ordinal {

std::string process(std::string_view text);

}  // namespace verbalith::itn::ja::ordinal
