// German written-to-spoken clock times: "14:30" is "vierzehn uhr dreissig", "14 Uhr"
// "vierzehn uhr", "0:00" "mitternacht", "12 Uhr" "mittag", "24:00" "vierundzwanzig uhr",
// "14:05:23 Uhr" "vierzehn uhr fuenf und dreiundzwanzig sekunden".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace verbalith::tn::de::time {

// Hour 0 to 23 (or 24 at the full hour) and minute 0 to 59.
std::string format_time(std::uint32_t hour, std::uint32_t minute);

// What follows the hour and minute for 1 to 59 seconds (" und eine sekunde"); "" for 0.
std::string seconds_words(std::uint32_t second);

std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::tn::de::time
