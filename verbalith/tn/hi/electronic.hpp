// Hindi written-to-spoken e-mail and web addresses, spelled character by character:
// "a.b@c" is "a dot b at c", "https://a.b" "h t t p s colon slash slash a dot b".
// An address with a character that has no word ("+", "?") declines rather than
// being read in part.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verbalith::tn::hi::electronic {

std::optional<std::string> parse(std::string_view span);

// The pieces between "." spelled by `spell_electronic`, joined by " dot ".
std::optional<std::string> spell_domain(std::string_view text);

// Letters in lower case, digits as digit words, ":", "_", "~", "-", "/" as words.
std::optional<std::string> spell_electronic(std::string_view text);

}  // namespace verbalith::tn::hi::electronic
