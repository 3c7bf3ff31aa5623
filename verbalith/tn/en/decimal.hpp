// English written-to-spoken decimal tagger: "3.14" is "three point one four", "1.5
// billion" keeps its scale word, "1.5 K" its magnitude letter; an integer needs one
// of the two ("2 million"), a bare integer is left to the cardinal tagger.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verbalith::tn::en::decimal {

std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::tn::en::decimal
