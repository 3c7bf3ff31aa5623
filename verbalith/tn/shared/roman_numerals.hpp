// Roman numerals in capitals, read and written one way for every language's readers.
//
// Pure; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verbalith::tn {

// The value of a numeral in capital letters, or none. `usualFormOnly` asks for the form
// that writes its value (XIV, not XIIII; at most 3999); without it any run of the
// letters counts, each smaller letter before a larger one taken off ("IIII" is 4).
std::optional<int> roman_value(std::string_view numeral, bool usualFormOnly = true);

// The usual form of 1 to 3999 ("XIV").
std::string roman_numeral(int value);

}  // namespace verbalith::tn
