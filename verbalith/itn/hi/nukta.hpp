// Hindi letters with a nukta, precomposed (क़ U+0958 to य़ U+095F), in the decomposed
// form the Hindi readers' words are written in: the base letter, then the nukta.
//
// Pure; any thread.
#pragma once

#include <string>
#include <string_view>

namespace verbalith::itn::hi {

std::string decompose_nukta(std::string_view text);

// Whether the text writes its nukta letters precomposed only (at least one, and no base
// letter followed by a nukta).
bool spells_nukta_precomposed(std::string_view text);

// Each base letter followed by a nukta as its precomposed letter.
std::string compose_nukta(std::string_view text);

}  // namespace verbalith::itn::hi
