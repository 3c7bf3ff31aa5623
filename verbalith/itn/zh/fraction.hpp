// Chinese spoken-to-written fractions: the denominator, 分之 and the numerator, with an
// optional whole part joined by 又: 三分之一 is "1/3", 二又三分之一 "2又1/3", 百分之五十
// "50/100". All numbers in plain digits.
#pragma once

#include <string>
#include <string_view>

namespace verbalith::itn::zh::fraction {

std::string process(std::string_view text);

}  // namespace verbalith::itn::zh::fraction
