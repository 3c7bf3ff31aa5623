// French spoken-to-written measures: "cinq kilomètres" is "5 km", "mille deux cents
// kilomètres" "1 200 km", "cinq kilomètres par heure" "5 km/h", "dix par mètre carré"
// "10 /m²", "moins cinq degrés celsius" "-5 °C". Every unit is a whole last word (or
// words): "cinqkilomètres" is no measure.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verbalith::itn::fr::measure {

// The value of a measure: a decimal as that tagger writes it, or the figures with the
// thousands set apart by U+0020 ("1 200").
std::optional<std::string> parse_number_value(std::string_view text);

std::optional<std::string> parse(std::string_view span);
// `parse` of a span and its lower-cased copy, which a chain makes once for all its taggers.
std::optional<std::string> parse_lowered(std::string_view span, std::string_view lowered);

// Whether a lower-case word is a unit of one word ("secondes", "mètre").
bool is_unit_word(std::string_view lowered);

}  // namespace verbalith::itn::fr::measure
