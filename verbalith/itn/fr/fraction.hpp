// French spoken-to-written fractions: "un tiers" is "1/3", "deux et demi" "2 1/2",
// "une quatre-vingt-dixième" "1/90". There is no sign word.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "verbalith/core/sentence_scanner.hpp"

namespace verbalith::itn::fr::fraction {

std::optional<std::string> parse_simple_fraction(std::string_view text);
std::optional<std::string> parse(std::string_view span);
// `parse` of a span and its lower-cased copy, which a chain makes once for all its taggers.
std::optional<std::string> parse_lowered(std::string_view span, std::string_view lowered);

// "Demi frappe", "bémol demi ton": "demi" with no count or "et" before it is a word of
// its own, half of the word after it, no fraction; each is kept in a run with a
// neighbour that no reader takes.
void keep_halves_of_words(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

}  // namespace verbalith::itn::fr::fraction
