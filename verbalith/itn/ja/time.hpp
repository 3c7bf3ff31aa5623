// Japanese spoken-to-written times: the kanji number in front of 時 and of 分 in plain
// digits, the markers kept ("三時十五分" is "3時15分", "十二時間" "12時間"); a 分 followed
// by の is a fraction marker and keeps its number.
#pragma once

#include <string>
#include <string_view>

namespace verbalith::itn::ja::time {

std::string process(std::string_view text);

}  // namespace verbalith::itn::ja::time
