// Spanish spoken-to-written measures and short sums: "cinco kilómetros" is "5 km",
// "dos kilos y medio" "2 1/2 kg", "menos cinco grados" "-5 °", "diez por ciento"
// "10 %", "dos más dos es igual a cuatro" "2 + 2 = 4". Units are matched as endings.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "verbalith/core/sentence_scanner.hpp"

namespace verbalith::itn::es::measure {

std::optional<std::string> parse(std::string_view span);

// "un segundo" before a noun is the ordinal ("un segundo pentagrama", "un segundo
// intento"), no second of time: it and the noun become one run that no tagger reads.
void keep_ordinal_second(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

}  // namespace verbalith::itn::es::measure
