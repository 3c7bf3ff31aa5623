// French "seconde" and "secondes" that are the unit of time, not the rank, kept out of
// the ordinal reader's reach in a sentence. No state; any thread.
#pragma once

#include <string_view>
#include <vector>

#include "verbalith/core/sentence_scanner.hpp"

namespace verbalith::itn::fr::ordinal {

// "seconde" and "secondes" of a sentence that are the unit of time, not the ordinal, go
// into a run of two with a word beside them, which no tagger reads: after a count ("en",
// "une", "quelques" ..., a printf conversion such as "%d", a name in capitals such as
// "N"), "secondes" with no noun after it (at the end, before a mark, a preposition, a
// conjunction or an adjective of time: "affiche les secondes", "les secondes depuis
// Epoch", "les secondes écoulées"), and either before "d'arc". Before its noun it stays the
// ordinal ("les secondes places", "les secondes et troisièmes places").
void keep_seconds_of_time(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

// A name in capital letters A to Z only ("N", "SECS"), which stands for a number.
bool is_capitals_name(std::string_view word);

}  // namespace verbalith::itn::fr::ordinal
