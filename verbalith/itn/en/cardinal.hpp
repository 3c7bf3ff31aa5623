// English spoken-to-written number readers and the cardinal tagger. The standard
// reader reads "two thousand and five" as 2005 and a run of digit words as a digit
// string ("oh five" is 5); the digit-group (aviation) reader writes groups one after
// the other ("seven forty seven" is 747). Arithmetic is checked: a reading that does
// not fit 128 bits declines.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "verbalith/core/integer_text.hpp"

namespace verbalith::itn::en::cardinal {

using Reader = std::optional<Int128> (*)(std::string_view text);

std::optional<Int128> words_to_number(std::string_view text);
std::optional<Int128> words_to_number_aviation(std::string_view text);

// Lower-case words with the fillers "a" and "and" already dropped.
std::optional<Int128> grammatical_words_to_number(const std::vector<std::string>& words);

// '0' for "o", "oh", "zero"; '1' to '9' for "one" to "nine"; exact match.
std::optional<char> single_digit_char(std::string_view word);

// Optional "minus " or "negative " sign, then the reader; "zero" and a capitalised
// one-word "Twelve" come back as written.
std::optional<std::string> parse_with_reading(std::string_view span, Reader reader);

std::optional<std::string> parse(std::string_view span);
std::optional<std::string> parse_aviation(std::string_view span);

}  // namespace verbalith::itn::en::cardinal
