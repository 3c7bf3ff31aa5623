// Japanese written-to-spoken e-mail and web addresses, spelled character by character
// in romaji: "jo.do@ab.cd" is "j o dotto d o atto a b dotto c d", "http://" "h t t p
// koron surasshu surasshu". An address with a character that has no word ("?", "=")
// declines rather than being read in part.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "verbalith/tn/shared/electronic_spelling.hpp"

namespace verbalith::tn::ja::electronic {

std::optional<std::string> parse(std::string_view span);

// The language's words for the shared spelling (`spell_electronic`, `spell_domain`):
// the dot word joins the pieces between "."; letters in lower case, digits as digit
// words, "-", "/", ":", "_", "~" as words.
const ElectronicWords& words();

}  // namespace verbalith::tn::ja::electronic
