// Chinese spoken-to-written clock times and durations: 三点十五分 is "03:15",
// 三点十五分二十秒 "03:15:20", 十一点半 "11点半", 三点一刻 "3点1刻", 五分钟 "5分钟". A point
// with a digit character after it that forms no time is left for the decimal pass
// (三点五). No range check: 二十五点七十分 is "25:70".
#pragma once

#include <string>
#include <string_view>

namespace verbalith::itn::zh::time {

std::string process(std::string_view text);

}  // namespace verbalith::itn::zh::time
