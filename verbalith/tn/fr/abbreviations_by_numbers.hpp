// French shortenings that a number beside them explains, written out before the readers see
// the text: a unit of area or volume after a number ("65 m²" soixante-cinq metres carres), a
// shortened month after a day ("5 déc." decembre), and a page or a number before one ("p. 12"
// page, "n° 9" numero); "2de" is seconde. Spoken words are written without accents, as the French readers write
// them, but for carrés, whose plain spelling is another word. Elsewhere the shortenings stay.
//
// Pure; any thread.
#pragma once

#include <string>
#include <string_view>

namespace verbalith::tn::fr {

std::string abbreviations_by_numbers(std::string_view text);

}  // namespace verbalith::tn::fr
