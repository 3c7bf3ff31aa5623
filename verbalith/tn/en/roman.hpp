// English written-to-spoken roman numerals after a word: a keyword takes the cardinal
// ("Chapter IV" is "Chapter four"), a capitalised name the ordinal of a numeral of two
// or more letters ("Volume XIV" is "Volume fourteenth").
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verbalith::tn::en::roman {

std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::tn::en::roman
