// A replacement field of a message ("{Seconds}", "{vingt}") names what a program fills
// in: the word between its braces is no number or ordinal, and the three go into one run,
// which no tagger reads.
//
// Pure function; any thread.
#pragma once

#include <vector>

#include "verbalith/core/sentence_scanner.hpp"

namespace verbalith::itn {

// Only a word glued to both braces ("{ Seconds }" is read as ever).
void keep_replacement_fields(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

}  // namespace verbalith::itn
