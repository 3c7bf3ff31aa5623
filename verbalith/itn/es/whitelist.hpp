// Spanish spoken phrases to their written abbreviations: "señora" is "Sra.", "la
// señora y el señor" "la Sra. y el señor". A phrase must be a whole word (bounded by a
// space, comma or full stop); one occurrence is replaced and the span comes back
// lower-cased.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "verbalith/itn/shared/spoken_table.hpp"

namespace verbalith::itn::es::whitelist {

// In the order the phrases are tried; built once on first use.
const SpokenTable& WHITELIST();

std::optional<std::string> parse(std::string_view span);

// The written form only when the whole span is one of the phrases; a full stop that
// ends the span is taken over by a written form that ends with one ("usw.").
std::optional<std::string> parse_phrase(std::string_view span);

}  // namespace verbalith::itn::es::whitelist
