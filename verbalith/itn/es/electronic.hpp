// Spanish spoken-to-written e-mail and web addresses, told word by word: "ana arroba b"
// is "ana@b", "x dos puntos barra barra y" "x://y", "pe de efe arroba x" "pdf@x".
// Without "arroba" it takes two or more dots, slashes or colons.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verbalith::itn::es::electronic {

std::optional<std::string> parse(std::string_view span);

// The address of a window of a sentence, only when the window holds nothing else
// (see lone_address).
std::optional<std::string> parse_whole_address(std::string_view span);

}  // namespace verbalith::itn::es::electronic
