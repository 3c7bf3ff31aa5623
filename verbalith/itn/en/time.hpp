// English spoken-to-written clock times: "quarter past three" is "03:15", "ten to
// four p m" "03:50 p.m.", "three thirty e s t" "03:30 est". A bare hour needs a day
// period or a zone, and "ten thirty" alone is left as it is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace verbalith::itn::en::time {

// "HH:MM", then " period" and " zone" when they are not empty.
std::string format_time(std::int64_t hour, std::int64_t minute, std::string_view period, std::string_view zone);

std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::itn::en::time
