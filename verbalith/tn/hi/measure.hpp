// Hindi written-to-spoken quantities with a unit: "5 km" is "paanch kilometre",
// "25°C" "pachchees digri selsiyas", "3 hr" "teen ghante". The comma is a decimal
// point here ("2,5 kg" is two point five), spaces group digits ("1 000 km").
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "verbalith/tn/en/measure.hpp"

namespace verbalith::tn::hi::measure {

// The unit's singular and plural names, as in English.
using UnitInfo = en::measure::UnitInfo;

// The 35 unit symbols, built once on first use, then only read.
const std::unordered_map<std::string_view, UnitInfo>& UNITS();

std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::tn::hi::measure
