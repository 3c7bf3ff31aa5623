// French spelled-out letters to capitals: "a bé cé" is "ABC", "double vé vé" "WV",
// "i grec o" "YO". Two words at least, each a letter name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verbalith::itn::fr::word {

std::optional<std::string> parse(std::string_view span);

// The letters of a window of a sentence, unless every name in it is also a French word
// ("elle a" is she has, not "LA").
std::optional<std::string> parse_in_sentence(std::string_view span);

}  // namespace verbalith::itn::fr::word
