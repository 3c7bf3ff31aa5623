// Japanese written-to-spoken clock times: "10:30" or "3時15分", spoken as the hour
// and the minutes in romaji ("juu ji san juppun"). Hours 0 to 23 and minutes 0 to 59;
// a span with anything after "分" declines rather than losing it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace verbalith::tn::ja::time {

std::optional<std::string> parse(std::string_view span);

// Hour 0 to 23, minute 0 to 59: "ku ji", "yo ji ni juppun", "juu ku ji juu ippun".
std::string format_time(std::uint32_t hour, std::uint32_t minute);

}  // namespace verbalith::tn::ja::time
