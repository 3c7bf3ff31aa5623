// French written-to-spoken e-mail and web addresses, spelled character by character:
// "Info@Ab.C1" is "i n f o arobase a b point c un", "http://" "h t t p deux-points barre
// oblique barre oblique". A web address begins with "www.", a scheme or, from seven
// bytes on, "http". An address with a character that has no word (an accent, "+",
// "?", "=") declines rather than being read in part.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "verbalith/tn/shared/electronic_spelling.hpp"

namespace verbalith::tn::fr::electronic {

std::optional<std::string> parse(std::string_view span);

// The language's words for the shared spelling (`spell_electronic`, `spell_domain`):
// the dot word joins the pieces between "."; letters in lower case, digits as digit
// words, "-", "/", ":", "_", "~" as words.
const ElectronicWords& words();

}  // namespace verbalith::tn::fr::electronic
