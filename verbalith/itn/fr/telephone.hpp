// French spoken-to-written telephone numbers, told by digits or pairs: "zéro six douze
// trente-quatre cinquante-six soixante-dix-huit" is "06 12 34 56 78"; nine digits get
// their leading "0" back; "double" and "triple" repeat the next digit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace verbalith::itn::fr::telephone {

// "zero" or "zéro" to "neuf" (with "une") to their digit.
std::optional<std::int64_t> parse_single_digit(std::string_view word);

std::optional<std::string> parse(std::string_view span);
// `parse` of a span and its lower-cased copy, which a chain makes once for all its taggers.
std::optional<std::string> parse_lowered(std::string_view span, std::string_view lowered);

}  // namespace verbalith::itn::fr::telephone
