// Set phrases whose numeral counts nothing ("two birds with one stone", "on cloud nine",
// "second to none", "back to square one"): the way back keeps their words as said.
//
// Pure functions over constant data; any thread.
#pragma once

#include <string_view>
#include <vector>

#include "verbalith/core/sentence_scanner.hpp"

namespace verbalith::itn::en::set_phrases {

// Each set phrase of the sentence becomes a run of its own.
void keep_set_phrases(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

// Whether a run's text is a set phrase, which no reader of numbers may change ("a one
// off" is no "a 1 off", "nine times out of ten" no product).
bool is_set_phrase(std::string_view run);

}  // namespace verbalith::itn::en::set_phrases
