// Japanese written-to-spoken e-mail and web addresses, spelled character by character
// in romaji: "jo.do@ab.cd" is "j o dotto d o atto a b dotto c d", "http://" "h t t p
// koron surasshu surasshu". An address with a character that has no word ("?", "=")
// declines rather than being read in part.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verbalith::tn::ja::electronic {

std::optional<std::string> parse(std::string_view span);

// The pieces between "." spelled by `spell_electronic`, joined by " dotto ".
std::optional<std::string> spell_domain(std::string_view text);

// Letters in lower case, digits as digit words, ":", "/", "-", "_", "~" as words.
std::optional<std::string> spell_electronic(std::string_view text);

}  // namespace verbalith::tn::ja::electronic
