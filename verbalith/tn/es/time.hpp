// Spanish written-to-spoken clock times: "10:30" is "diez treinta", "10:00" "diez en
// punto", "0:00" "medianoche", "12:00" "mediodia".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace verbalith::tn::es::time {

// Hours 0 to 23 and minutes 0 to 59.
std::string format_time(std::uint32_t hours, std::uint32_t minutes);

std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::tn::es::time
