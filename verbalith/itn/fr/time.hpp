// French spoken-to-written clock times: "trois heures moins le quart" is "2 h 45", "sept
// heures et demie" "7 h 30", "onze heures du soir" "23 h", "midi moins cinq" "11 h 55".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verbalith::itn::fr::time {

std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::itn::fr::time
