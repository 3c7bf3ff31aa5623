// Spanish spoken-to-written e-mail and web addresses, told word by word: "ana arroba b"
// is "ana@b", "x dos puntos barra barra y" "x://y", "pe de efe arroba x" "pdf@x".
// Without "arroba" it takes two or more dots, slashes or colons.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "verbalith/core/sentence_scanner.hpp"

namespace verbalith::itn::es::electronic {

std::optional<std::string> parse(std::string_view span);

// The address of a window of a sentence, only when the window holds nothing else
// (see lone_address).
std::optional<std::string> parse_whole_address(std::string_view span);

// An address of a sentence spelled in more words than a window holds becomes one run
// (see join_long_addresses).
void join_long_addresses(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

}  // namespace verbalith::itn::es::electronic
