// A chemical formula said with its counts after its elements' symbols ("CaCO three",
// "Fe two O three", "H two SO four", "H two O"): written as the one word it is
// ("CaCO3", "Fe2O3", "H2SO4", "H2O"). The written-to-spoken side says each count as a
// number after the symbols before it, which came back spaced ("CaCO 3") or read as a
// clock ("Fe 02:03"). Only symbols of real elements count; one symbol and a count
// ("H two"), or one word in capitals ("CO two", "NO two"), stays prose.
//
// Pure functions over constant lists; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "verbalith/core/sentence_scanner.hpp"

namespace verbalith::itn::en::chemical_formula {

// The formula, or nothing when the span is no formula said with its counts.
std::optional<std::string> parse(std::string_view span);

// Each formula's symbols and counts become one run.
void join_formulas(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

}  // namespace verbalith::itn::en::chemical_formula
