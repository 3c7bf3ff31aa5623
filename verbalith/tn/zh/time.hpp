// Chinese written-to-spoken clock times in pinyin: an hour before 时 or 点 with
// optional minutes ("3点15分" is "san dian shi wu fen", "3点" "san dian zheng"), or
// "hour:minute" ("9:05" is "jiu dian ling wu fen"); hours below 24, minutes below 60.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace verbalith::tn::zh::time {

std::optional<std::string> parse(std::string_view span);

// "<hour> dian zheng" on the full hour, "<hour> dian ling <minute> fen" below ten
// minutes, else "<hour> dian <minute> fen".
std::string format_time(std::uint32_t hour, std::uint32_t minute);

}  // namespace verbalith::tn::zh::time
