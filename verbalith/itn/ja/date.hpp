// Japanese spoken-to-written dates: weekday names shortened ("月曜日" is "(月)"), ranges
// of days, months and decades with a wave dash ("三から五日" is "3〜5日"), and the kanji
// number in front of 世紀, 年代, 年, 月 and 日 in plain digits ("2024年12月25日"; years
// are never grouped). Digit by digit years ("二〇二四年") stay in kanji.
#pragma once

#include <string>
#include <string_view>

namespace verbalith::itn::ja::date {

std::string process(std::string_view text);

// The number in front of every occurrence of the suffix in plain digits.
std::string process_suffix(std::string_view text, std::string_view suffix);

}  // namespace verbalith::itn::ja::date
