// Chinese written-to-spoken e-mail and web addresses, spelled character by character
// in pinyin: "jo.d@mail" is "j o dian d at m a i l", "http://a-b" "h t t p mao hao
// xie gang xie gang a gang b". An address with a character that has no word ("+",
// "?", a second "@") declines rather than being read in part.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verbalith::tn::zh::electronic {

std::optional<std::string> parse(std::string_view span);

// The pieces between "." spelled by `spell_electronic`, joined by " dian ".
std::optional<std::string> spell_domain(std::string_view text);

// Letters in lower case, digits as digit words, "-", "/", ":", "_", "~" as words.
std::optional<std::string> spell_electronic(std::string_view text);

}  // namespace verbalith::tn::zh::electronic
