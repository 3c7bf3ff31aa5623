// German written-to-spoken e-mail and web addresses, spelled character by character:
// "ab.c@d.e" is "a b punkt c at d punkt e", "https://Ab.c/d-e" "h t t p s doppelpunkt
// schraegstrich schraegstrich a b punkt c schraegstrich d bindestrich e". An address
// with a character that has no word (an umlaut, "+", "?", "=") declines rather than
// being read in part.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verbalith::tn::de::electronic {

std::optional<std::string> parse(std::string_view span);

// The pieces between "." spelled by `spell_electronic`, joined by " punkt ".
std::optional<std::string> spell_domain(std::string_view text);

// Letters in lower case, digits as digit words, "-", "/", ":", "_", "~" as words;
// nothing when another character stands in the text.
std::optional<std::string> spell_electronic(std::string_view text);

}  // namespace verbalith::tn::de::electronic
