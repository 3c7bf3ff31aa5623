// Spanish written-to-spoken clock times: "10:30" is "diez treinta", "10:00" "diez en
// punto", "0:00" "medianoche", "12:00" "mediodia", "14:05:23" "catorce cinco y
// veintitres segundos". A full stop parts hour and minute where the text says it is a
// time: "a las 9.30", "a la 1.15", "12.15 h", "1.00 a.m." ("9.30 euros" is a decimal).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace verbalith::tn::es::time {

// Hours 0 to 23 (or 24 at the full hour) and minutes 0 to 59.
std::string format_time(std::uint32_t hours, std::uint32_t minutes);

// What follows the hour and minute for 1 to 59 seconds (" y un segundo"); "" for 0.
std::string seconds_words(std::uint32_t second);

std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::tn::es::time
