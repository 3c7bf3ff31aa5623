// English written-to-spoken codes that mix letters, digits and a few symbols: "B737"
// is "B seven three seven", "X-15" "X-fifteen", "60/s" "sixty per S". The separators
// "-" and "/" keep their places.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verbalith::tn::en::serial {

std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::tn::en::serial
