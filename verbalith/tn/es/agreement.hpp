// Spanish number words agree with the noun they count, as a speaker says them: "21 años" is
// "veintiún años", "101 dálmatas" "ciento un dálmatas", "300 entradas" "trescientas entradas",
// "1.er premio" "primer premio", "la Lic. Pérez" "la licenciada Pérez", a kilometre post
// "km 42" "kilómetro 42", and a unit of a feminine name "1 h" "una hora" (the measure
// reader alone never agrees). The noun's gender is guessed from its ending and a short list;
// a number before anything else (a function word, a month, another abbreviation) is left
// to the readers.
//
// Pure; any thread.
#pragma once

#include <string>
#include <string_view>

namespace verbalith::tn::es {

// The text with each such number, ordinal, title and kilometre post written in words; all
// else as it stands.
std::string agree_with_nouns(std::string_view text);

}  // namespace verbalith::tn::es
