// German written-to-spoken quantities with a unit: "5 km" is "fuenf kilometer", "1 mi"
// "ein meile", "2,5 kg" "zwei komma fuenf kilogramm", "50%" "fuenfzig prozent".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "verbalith/tn/shared/european_measures.hpp"

namespace verbalith::tn::de::measure {

using verbalith::tn::UnitInfo;

// The 35 unit keys, case-sensitive, built once on first use.
const UnitTable& UNITS();

std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::tn::de::measure
