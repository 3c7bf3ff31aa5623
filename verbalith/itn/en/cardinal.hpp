// English spoken-to-written number readers and the cardinal tagger. The standard
// reader reads "two thousand and five" as 2005 and a run of digit words as a digit
// string ("oh five" is 5); the digit-group (aviation) reader writes groups one after
// the other ("seven forty seven" is 747). Arithmetic is checked: a reading that does
// not fit 128 bits declines.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/sentence_scanner.hpp"

namespace verbalith::itn::en::cardinal {

using Reader = std::optional<Int128> (*)(std::string_view text);

std::optional<Int128> words_to_number(std::string_view text);
std::optional<Int128> words_to_number_aviation(std::string_view text);

// Lower-case words with the fillers "a" and "and" already dropped.
std::optional<Int128> grammatical_words_to_number(const std::vector<std::string>& words);

// '0' for "o", "oh", "zero"; '1' to '9' for "one" to "nine"; exact match.
std::optional<char> single_digit_char(std::string_view word);

// 1 to 9 for the ordinals "first" to "ninth" (lower case), the last word of "twenty first".
std::optional<int> unit_ordinal_value(std::string_view word);

// The words before a number that make it negative.
inline constexpr std::string_view sign_words[] = {"minus", "negative"};

// Optional "minus " or "negative " sign, then the reader; "zero" and a capitalised
// one-word "Twelve" come back as written.
std::optional<std::string> parse_with_reading(std::string_view span, Reader reader);

std::optional<std::string> parse(std::string_view span);
std::optional<std::string> parse_aviation(std::string_view span);

// The run with the hyphen of each tens word joined to a unit ("twenty-one") or its
// ordinal ("twenty-first") made a space; nothing when the run holds no such compound.
std::optional<std::string> unhyphenated_tens(std::string_view run);

// Such a compound said as the end of a number ("three hundred twenty-one", "three
// hundred and twenty-one", "nineteen eighty-four") or before its scale word
// ("twenty-one hundred") joins that number's run; alone it stays a word ("twenty-one
// cats"), as prose writes it.
void join_hyphenated_tens(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

// Two numbers said on either side of a hyphen that joins no tens word to its unit
// ("x eighty six-sixty four", "forty nine-fifty", as "x86-64" and "49-50" are read):
// the words of each number; nothing for any other run.
std::optional<std::pair<std::string, std::string>> split_at_number_hyphen(std::string_view run);

// Such a hyphen with a number's words on at least one side joins both into one run;
// alone ("a one-two punch") it stays a word.
void join_numbers_at_hyphen(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

// A lone "zero" stays a word, but as the start of a range whose end was written in
// digits ("zero to 150") it is the figure 0, as the end is.
std::string write_zero_opening_range(std::string sentence);

}  // namespace verbalith::itn::en::cardinal
