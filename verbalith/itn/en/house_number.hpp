// A house number said before a street ("one forty two baker street" is "142 baker
// street"): said in groups, like a time or a year, and read as one when no street
// follows. The sentence scanner keeps the number and the street's words in one run.
//
// Pure functions over constant word lists; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "verbalith/core/sentence_scanner.hpp"

namespace verbalith::itn::en::house_number {

// The span's number words written as the house number, the rest kept, when the span
// is number words, at most three names and a street word ("road", "street"); or nothing.
std::optional<std::string> parse(std::string_view span);

// Each number run followed by at most three names and a street word reaches to the
// street word, so the scanner offers the whole address to `parse`.
void join_streets(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

}  // namespace verbalith::itn::en::house_number
