// Spanish written-to-spoken quantities with a unit: "21 km" is "veintiun kilometros",
// "1 h" "un hora", "2,5 kg" "dos coma cinco kilogramos". Units never agree in gender
// here; in a sentence agree_with_nouns makes them agree first.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "verbalith/tn/shared/european_measures.hpp"

namespace verbalith::tn::es::measure {

using verbalith::tn::UnitInfo;

// The 35 unit keys, case-sensitive, built once on first use.
const UnitTable& UNITS();

std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::tn::es::measure
