// German spoken-to-written measures: "fünf kilometer" is "5 km", "achtzig kilometer pro
// stunde" "80 km/h", "zehn pro kubik meter" "10 /m³", "minus zehn meter" "-10 m",
// "drei millionen liter" "3 millionen l". Units are matched as endings, not words.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verbalith::itn::de::measure {

// The value of a measure: a fraction or decimal as those taggers write it, a number
// with a trailing scale word ("3 millionen"), digits, or "0" for "null".
std::optional<std::string> parse_number_value(std::string_view text);

std::optional<std::string> parse(std::string_view span);
// `parse` of a span and its lower-cased copy, which a chain makes once for all its taggers.
std::optional<std::string> parse_lowered(std::string_view span, std::string_view lowered);

}  // namespace verbalith::itn::de::measure
