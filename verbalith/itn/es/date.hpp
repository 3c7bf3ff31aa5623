// Spanish spoken-to-written dates: "quince de marzo de dos mil veinte" is "15 de marzo
// de 2020", "el primero de mayo" "el 1 de mayo", "siglo veintiuno" "siglo xxi",
// "quinientos antes de cristo" "500 a. c.". Days have no range.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "verbalith/core/integer_text.hpp"

namespace verbalith::itn::es::date {

// "un", "uno", "una", "primer", "primero" 1, else the number reader.
std::optional<Int128> parse_day(std::string_view text);

std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::itn::es::date
