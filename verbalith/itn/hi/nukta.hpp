// Hindi letters with a nukta, precomposed (क़ U+0958 to य़ U+095F), in the decomposed
// form the Hindi readers' words are written in: the base letter, then the nukta.
//
// Pure; any thread.
#pragma once

#include <string>
#include <string_view>

namespace verbalith::itn::hi {

std::string decompose_nukta(std::string_view text);

// Each base letter followed by a nukta as its precomposed letter.
std::string compose_nukta(std::string_view text);

// `written`, read from `text`, with its nukta letters spelled as the text spelled them:
// all precomposed when the text spelled them so only; when it spelled them both ways,
// precomposed in the words the text wrote so.
std::string spell_nukta_as(std::string_view text, std::string written);

}  // namespace verbalith::itn::hi
