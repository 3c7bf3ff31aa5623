// German spoken-to-written e-mail and web addresses, told word by word: "a punkt b at
// c" is "a.b@c", "x doppelpunkt slash slash y" "x://y". The pieces are joined with
// nothing between them and come out lower-cased.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "verbalith/core/sentence_scanner.hpp"

namespace verbalith::itn::de::electronic {

std::optional<std::string> parse(std::string_view span);

// The address of a window of a sentence, only when the window holds nothing else
// (see lone_address).
std::optional<std::string> parse_whole_address(std::string_view span);

// An address of a sentence spelled in more words than a window holds becomes one run
// (see join_long_addresses).
void join_long_addresses(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

}  // namespace verbalith::itn::de::electronic
