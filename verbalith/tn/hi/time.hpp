// Hindi written-to-spoken times of day on the 24-hour clock: "10:30" is "das baj
// kar tees minat", "7:00" "saat baje"; the spoken form "5 baje" or "5 baj kar 30
// minat" is read back the same way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace verbalith::tn::hi::time {

std::optional<std::string> parse(std::string_view span);

// "<hour> baje" on the full hour, else "<hour> baj kar <minute> minat".
std::string format_time(std::uint32_t hour, std::uint32_t minute);

}  // namespace verbalith::tn::hi::time
