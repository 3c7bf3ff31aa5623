// German spoken-to-written e-mail and web addresses, told word by word: "a punkt b at
// c" is "a.b@c", "x doppelpunkt slash slash y" "x://y". The pieces are joined with
// nothing between them and come out lower-cased.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verbalith::itn::de::electronic {

std::optional<std::string> parse(std::string_view span);

// The address of a window of a sentence, only when the window holds nothing else
// (see lone_address).
std::optional<std::string> parse_whole_address(std::string_view span);

}  // namespace verbalith::itn::de::electronic
