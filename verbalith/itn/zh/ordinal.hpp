// Chinese spoken-to-written ordinals: the numerals after 第 in plain digits, 第 kept:
// 第三 is "第3", 第一千二百 "第1200", 第三万 "第3万".
#pragma once

#include <string>
#include <string_view>

namespace verbalith::itn::zh::ordinal {

std::string process(std::string_view text);

}  // namespace verbalith::itn::zh::ordinal
