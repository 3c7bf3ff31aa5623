// German spoken-to-written decimals: "drei komma eins vier" is "3,14", "minus null
// komma fünf" "-0,5", "zwei komma fünf millionen" "2,5 millionen", "zwei millionen"
// "2 millionen". Fraction words are single digits.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verbalith::itn::de::decimal {

std::optional<std::string> parse(std::string_view span);
// `parse` of a span and its lower-cased copy, which a chain makes once for all its taggers.
std::optional<std::string> parse_lowered(std::string_view span, std::string_view lowered);

}  // namespace verbalith::itn::de::decimal
