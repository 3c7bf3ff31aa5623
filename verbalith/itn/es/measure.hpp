// Spanish spoken-to-written measures and short sums: "cinco kilómetros" is "5 km",
// "dos kilos y medio" "2 1/2 kg", "menos cinco grados" "-5 °", "diez por ciento"
// "10 %", "dos más dos es igual a cuatro" "2 + 2 = 4". Units are matched as endings.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verbalith::itn::es::measure {

std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::itn::es::measure
