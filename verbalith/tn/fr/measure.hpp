// French written-to-spoken quantities with a unit: "3 km/h" is "trois kilometres par
// heure", "1 t" "un tonne" (units never agree in gender), "2,5 kg" "deux virgule cinq
// kilogrammes".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "verbalith/tn/shared/european_measures.hpp"

namespace verbalith::tn::fr::measure {

using verbalith::tn::UnitInfo;

// The unit keys French reads, case-sensitive, built once on first use.
const UnitTable& UNITS();

std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::tn::fr::measure
