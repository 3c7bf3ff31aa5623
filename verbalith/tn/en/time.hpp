// English written-to-spoken clock times: "10:30 pm" is "ten thirty PM", "9am" is
// "nine AM", "14:05" is "fourteen oh five"; three parts read as a duration.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace verbalith::tn::en {

// "ten thirty", "ten oh five"; on the full hour "ten o'clock" when `oclock` is set.
std::string spell_hour_minute(std::uint32_t hour, std::uint32_t minute, bool oclock);

// Trimmed ASCII digits that fit 32 bits unsigned.
std::optional<std::uint32_t> parse_u32(std::string_view text);

}  // namespace verbalith::tn::en

namespace verbalith::tn::en::time {

std::optional<std::string> parse(std::string_view span);

// The body with colons ("10:30", "10:30:15"); `hasDayHalf` drops "o'clock".
std::optional<std::string> spell_colon_time(std::string_view body, bool hasDayHalf);

}  // namespace verbalith::tn::en::time
