// English written-to-spoken equations: numbers, variable names, coefficients before them, powers
// (x², y^3) and the operators + - * / = (also − × ÷), read in written order ("2+2=4" is "two
// plus two equals four", "x² − 4 = 0" "x squared minus four equals zero").
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verbalith::tn::en::math {

std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::tn::en::math
