// French spoken-to-written ordinals: "vingt et unième" is "21ᵉ", "premières" "1ʳᵉˢ",
// "dix-neuvième siècle" "XIXᵉ siècle" (centuries up to 3999, beyond which Roman
// numerals have no standard form, are declined).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "verbalith/core/sentence_scanner.hpp"

namespace verbalith::itn::fr::ordinal {

// The words before "ième" back as cardinal words: "dix-neuv" is "dix neuf".
std::optional<std::string> reconstruct_cardinal(std::string_view text);

std::optional<std::string> parse(std::string_view span);

// "seconde" and "secondes" of a sentence that are the unit of time, not the ordinal, go
// into a run of two with a word beside them, which no tagger reads: after a count ("en",
// "une", "quelques" ..., a printf conversion such as "%d", a name in capitals such as
// "N"), and "secondes" with no noun after it (at the end, before a mark or a preposition:
// "affiche les secondes", "les secondes depuis Epoch"). Before its noun it stays the
// ordinal ("les secondes places").
void keep_seconds_of_time(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

}  // namespace verbalith::itn::fr::ordinal
