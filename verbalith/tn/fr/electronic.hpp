// French written-to-spoken e-mail and web addresses, spelled character by character:
// "Info@Ab.C1" is "i n f o arobase a b point c un", "http://" "h t t p deux-points barre
// oblique barre oblique". A web address begins with "www.", a scheme or, from seven
// bytes on, "http". An address with a character that has no word (an accent, "+",
// "?", "=") declines rather than being read in part.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verbalith::tn::fr::electronic {

std::optional<std::string> parse(std::string_view span);

// The pieces between "." spelled by `spell_electronic`, joined by " point ".
std::optional<std::string> spell_domain(std::string_view text);

// Letters in lower case, digits as digit words, "-", "/", ":", "_", "~" as words;
// nothing when another character stands in the text.
std::optional<std::string> spell_electronic(std::string_view text);

}  // namespace verbalith::tn::fr::electronic
