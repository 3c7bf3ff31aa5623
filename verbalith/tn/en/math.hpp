// English written-to-spoken equations: numbers, variable names and the operators
// + - * / =, read in written order ("2+2=4" is "two plus two equals four").
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verbalith::tn::en::math {

std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::tn::en::math
