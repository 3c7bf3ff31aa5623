// French written-to-spoken clock times: "14h30" is "quatorze heures trente", "12h05"
// "midi cinq", "0h15" "minuit quinze", "14:30" as "14h30". "heures" for every hour.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace verbalith::tn::fr::time {

// Hour 0 to 23 and minute 0 to 59.
std::string format_time(std::uint32_t hour, std::uint32_t minute);

// What follows the hour and minute for 1 to 59 seconds (" et une seconde"); "" for 0.
std::string seconds_words(std::uint32_t second);

std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::tn::fr::time
