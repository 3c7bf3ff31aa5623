// English written-to-spoken fractions and mixed numbers: "3/4" is "three quarters",
// "1 1/2" "one and a half", "3/8" "three eighths", "5/1" "five over one".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verbalith::tn::en::fraction {

std::optional<std::string> parse(std::string_view span);

// One fraction; `mixed` for the fraction part of a mixed number ("a half").
std::optional<std::string> parse_simple(std::string_view text, bool mixed);

}  // namespace verbalith::tn::en::fraction
