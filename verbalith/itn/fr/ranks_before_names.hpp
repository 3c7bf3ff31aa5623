// A French rank before a mark's name ("le deuxième point de la liste") is read as a rank
// while the name stays a noun: a step of the sentence's whole runs. No state; any
// thread.
#pragma once

#include <vector>

#include "verbalith/core/sentence_scanner.hpp"

namespace verbalith::itn::fr::punctuation {

// "le deuxième point de la liste", "la troisième virgule": a rank before a mark's name is
// read as a rank ("2ᵉ"); the name, a noun there, goes into one run with the word after
// it instead of with the rank, which keeps the name a word.
void free_ranks_before_names(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

}  // namespace verbalith::itn::fr::punctuation
