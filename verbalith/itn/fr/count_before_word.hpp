// A French count before the word it counts, said as a whole text ("vingt pommes" is
// "20 pommes"): the reading of a two-word text that no tagger takes.
//
// Pure; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verbalith::itn::fr {

// Exactly two words, the first a number of at least 10: its digits, a space and the
// second word as written; nothing otherwise ("neuf pommes" stays as spoken).
std::optional<std::string> count_before_word(std::string_view text);

}  // namespace verbalith::itn::fr
