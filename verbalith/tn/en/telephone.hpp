// English written-to-spoken telephone numbers: digit groups read digit by digit,
// "(555) 123-4567" is "five five five, one two three, four five six seven"; a lettered
// number keeps its letter groups, "1-800-GOT-JUNK" is "one, eight hundred, GOT JUNK".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verbalith::tn::en::telephone {

std::optional<std::string> parse(std::string_view span);

// Whether a word is digits, one point and digits ("0.035"). Such words a blank apart are a
// row of decimals, no telephone number: a number's groups have no point or more than one.
bool is_plain_decimal(std::string_view word);

}  // namespace verbalith::tn::en::telephone
