// Spanish spoken-to-written fractions: "tres cuartos" is "3/4", "dos y tres cuartos"
// "2 3/4", "un cientotresavos" "1/103"; "un medio", "media" and the like stay words.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/sentence_scanner.hpp"

namespace verbalith::itn::es::fraction {

std::optional<Int128> parse_denom_unit(std::string_view word);
std::optional<std::string> parse_simple_fraction(std::string_view text);
std::optional<std::string> parse(std::string_view span);

// As `parse`, but in a sentence a count before "medias" counts the noun ("dos medias
// aritméticas": two means, two stockings), as the fraction's plural is "medios".
std::optional<std::string> parse_in_sentence(std::string_view span);

// "tres medios de pago", "dos medios para pagar": "medios" before "de", "del", "para"
// or "que" is the noun (means, media) the count counts: no window reads the count with it.
void keep_noun_means(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

}  // namespace verbalith::itn::es::fraction
