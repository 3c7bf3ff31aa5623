// Chinese written-to-spoken e-mail and web addresses, spelled character by character
// in pinyin: "jo.d@mail" is "j o dian d at m a i l", "http://a-b" "h t t p mao hao
// xie gang xie gang a gang b". An address with a character that has no word ("+",
// "?", a second "@") declines rather than being read in part.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "verbalith/tn/shared/electronic_spelling.hpp"

namespace verbalith::tn::zh::electronic {

std::optional<std::string> parse(std::string_view span);

// The language's words for the shared spelling (`spell_electronic`, `spell_domain`):
// the dot word joins the pieces between "."; letters in lower case, digits as digit
// words, "-", "/", ":", "_", "~" as words.
const ElectronicWords& words();

}  // namespace verbalith::tn::zh::electronic
