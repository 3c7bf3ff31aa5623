// The clock reading that the German, Spanish and French written-to-spoken time taggers
// share: hours 0 to 23 and minutes 0 to 59 in ASCII digits, leading zeros allowed.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace verbalith::tn {

struct ClockTime {
    std::uint32_t hour;
    std::uint32_t minute;
    std::uint32_t second = 0;
};

// Digits of an hour (0 to 23) and of a minute (0 to 59; the empty text is 0 only with
// `emptyMinuteIsZero`), neither trimmed here.
std::optional<ClockTime> clock_time(std::string_view hour, std::string_view minute, bool emptyMinuteIsZero);

// "14:30": cut at the first ":", both sides trimmed, the minute in two digits ("2:1" is
// a score); a second ":" rejects the minute.
std::optional<ClockTime> colon_time(std::string_view text);

// "14:05:23" (seconds in two digits) and "24:00" (the end of a day, also "24:00:00")
// besides what `colon_time` reads.
std::optional<ClockTime> colon_time_with_seconds(std::string_view text);

// "24:00", "24 Uhr", "24h": hour 24 is a time only at the full hour.
bool is_end_of_day(std::string_view hour, std::string_view minute, bool emptyMinuteIsZero);

// "2:1", "10:0": one or two digits, ":", one digit, nothing else; or up to three digits a
// side past every hour ("52:48", "88:76", "101:99"): the two numbers.
std::optional<std::pair<std::uint32_t, std::uint32_t>> score(std::string_view text);

}  // namespace verbalith::tn
