// Applies one grammar to one text: the text's bytes are composed with the grammar's
// input side and the output of the lightest accepting path is returned. Ties are
// broken the same way on every run (first path found in a fixed order, then the
// lowest final state), so results never depend on timing.
//
// Reentrant: the grammar is only read; each call owns its working transducers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "verbalith/fst/grammar.hpp"

namespace verbalith::fst::engine {

// Nothing when no path accepts the text, when the path writes nothing, or when a
// transducer operation fails. Output bytes that are not UTF-8 become U+FFFD.
std::optional<std::string> apply(const Grammar& grammar, std::string_view text);

}  // namespace verbalith::fst::engine
