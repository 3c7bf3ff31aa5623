// French quarters in a set phrase ("un quart de ton", "trois quarts d'heure", "un quart
// de finale", "les trois quarts du temps") are no fraction: a step of the sentence's
// whole runs keeps their words. No state; any thread.
#pragma once

#include <vector>

#include "verbalith/core/sentence_scanner.hpp"

namespace verbalith::itn::fr::fraction {

// The count, the quarters and the phrase after them go into one run, which keeps the words.
void keep_set_quarters(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

}  // namespace verbalith::itn::fr::fraction
