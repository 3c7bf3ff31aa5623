// German written-to-spoken e-mail and web addresses, spelled character by character:
// "ab.c@d.e" is "a b punkt c at d punkt e", "https://Ab.c/d-e" "h t t p s doppelpunkt
// schraegstrich schraegstrich a b punkt c schraegstrich d bindestrich e". An address
// with a character that has no word (an umlaut, "+", "?", "=") declines rather than
// being read in part.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "verbalith/tn/shared/electronic_spelling.hpp"

namespace verbalith::tn::de::electronic {

std::optional<std::string> parse(std::string_view span);

// The language's words for the shared spelling (`spell_electronic`, `spell_domain`):
// the dot word joins the pieces between "."; letters in lower case, digits as digit
// words, "-", "/", ":", "_", "~" as words.
const ElectronicWords& words();

}  // namespace verbalith::tn::de::electronic
