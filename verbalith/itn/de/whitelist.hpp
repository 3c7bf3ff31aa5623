// German spoken phrases to their written abbreviations: "zum beispiel" is "z.B.",
// "Frau Doktor Schmidt" "Frau Dr. Schmidt". A phrase is a whole span or stands at the
// start, inside or at the end between spaces; the other words keep their case.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "verbalith/itn/shared/spoken_table.hpp"

namespace verbalith::itn::de::whitelist {

// In the order the phrases are tried; built once on first use.
const SpokenTable& WHITELIST();

std::optional<std::string> parse(std::string_view span);

// The written form only when the whole span is one of the phrases; a full stop that
// ends the span is taken over by a written form that ends with one ("usw.").
std::optional<std::string> parse_phrase(std::string_view span);
std::optional<std::string> parse_phrase_lowered(std::string_view span, std::string_view lowered);

}  // namespace verbalith::itn::de::whitelist
