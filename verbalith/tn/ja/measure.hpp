// Japanese written-to-spoken quantities with a unit: "5 km" is "go kiromeetoru",
// "100km/h" "hyaku kiromeetoru mai ji", "-5°C" "mainasu go do". The comma is the
// decimal point whenever one is present ("1,000 km" is one point zero zero zero),
// spaces group digits ("1 234 km").
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace verbalith::tn::ja::measure {

struct UnitInfo {
    std::string_view spoken;
};

// The 35 unit symbols, built once on first use, then only read.
const std::unordered_map<std::string_view, UnitInfo>& UNITS();

std::optional<std::string> parse(std::string_view span);

// Of a sentence's window: a comma in the number groups thousands ("8,316 k"), and a number
// of other marks ("4,1 kg") is none.
std::optional<std::string> parse_in_sentence(std::string_view span);

}  // namespace verbalith::tn::ja::measure
