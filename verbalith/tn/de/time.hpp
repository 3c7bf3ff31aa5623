// German written-to-spoken clock times: "14:30" is "vierzehn uhr dreissig", "14 Uhr"
// "vierzehn uhr", "0:00" "mitternacht", "12 Uhr" "mittag".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace verbalith::tn::de::time {

// Hour 0 to 23 and minute 0 to 59.
std::string format_time(std::uint32_t hour, std::uint32_t minute);

std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::tn::de::time
