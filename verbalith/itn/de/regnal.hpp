// A ruler's numeral said as an ordinal with its article, in any case the sentence gives
// it ("Karl der fuenfte", "unter Karl dem fuenften", "Katharina die zweite", "unter
// Katharina der zweiten", "Benedikt der 16."), written back as the roman numeral with
// its full stop: "Karl V.", "Katharina II.".
//
// Pure function; any thread.
#pragma once

#include <string>

namespace verbalith::itn::de {

std::string write_regnal_numerals(std::string text);

}  // namespace verbalith::itn::de
