// German spoken-to-written fractions: "drei viertel" is "3/4", "minus zwei drittel"
// "-2/3", "zwei drei viertel" "2 3/4", "drei zwei hundertstel" "3/200".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "verbalith/core/integer_text.hpp"

namespace verbalith::itn::de::fraction {

std::optional<Int128> parse_denominator(std::string_view word);
std::optional<std::string> parse_simple_fraction(std::string_view text);
std::optional<std::string> parse(std::string_view span);
// `parse` of a span and its lower-cased copy, which a chain makes once for all its taggers.
std::optional<std::string> parse_lowered(std::string_view span, std::string_view lowered);

}  // namespace verbalith::itn::de::fraction
