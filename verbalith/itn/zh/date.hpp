// Chinese spoken-to-written dates: years spelled digit by digit before 年 (二零二四年
// is "2024年"), months and days before 月 and 日 in plain digits (十二月二十五日 is
// "12月25日"); 纪元 is written 公元.
#pragma once

#include <string>
#include <string_view>

namespace verbalith::itn::zh::date {

std::string process(std::string_view text);

// Every numeral run directly before `marker` (one character) read as its value.
std::string process_suffix(std::string_view text, std::string_view marker);

}  // namespace verbalith::itn::zh::date
