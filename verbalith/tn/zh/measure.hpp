// Chinese written-to-spoken percentages and quantities with a unit, in pinyin: the
// percent word comes first ("12.5%" is "bai fen zhi shi er dian wu"), a unit after
// the number ("5 km" is "wu gongli"). Units are case-sensitive; a one-letter unit
// needs a space before it. In the number "," and spaces group digits.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace verbalith::tn::zh::measure {

struct UnitInfo {
    std::string_view spoken;
};

// The 34 unit symbols, built once on first use, then only read.
const std::unordered_map<std::string_view, UnitInfo>& UNITS();

std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::tn::zh::measure
