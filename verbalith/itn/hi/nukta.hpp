// Hindi letters with a nukta, precomposed (क़ U+0958 to य़ U+095F), in the decomposed
// form the Hindi readers' words are written in: the base letter, then the nukta.
//
// Pure; any thread.
#pragma once

#include <string>
#include <string_view>

namespace verbalith::itn::hi {

std::string decompose_nukta(std::string_view text);

}  // namespace verbalith::itn::hi
