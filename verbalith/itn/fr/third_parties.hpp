// French "un tiers" where it names a third party, not a third.
#pragma once

#include <vector>

#include "verbalith/core/sentence_scanner.hpp"

namespace verbalith::itn::fr::third_parties {

// "fourni par un tiers", "à un tiers de confiance": "un tiers" after a preposition that
// takes a person, with no "de" naming what is divided ("un tiers des voix"), is a third
// party, no fraction; it is kept in a run with the preposition, which no reader takes.
void keep_third_parties(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

}  // namespace verbalith::itn::fr::third_parties
