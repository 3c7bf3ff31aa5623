// Where an English sentence holds a spoken number, and whether its words make one
// number as a speaker says it. The cardinal reader adds number words in any order
// ("ten thirty" would be 40); the sentence scanner reads a run as a cardinal only
// when it is one well-formed number, and leaves other runs to the taggers that know
// their shapes (times, years, telephone numbers) or as spoken.
//
// Pure functions over constant word lists; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "verbalith/itn/shared/spelled_digits.hpp"
#include "verbalith/itn/shared/spoken_number_rules.hpp"

namespace verbalith::itn::en::spoken_numbers {

// What an English number is made of in a sentence: number words, "and" after "hundred"
// or a scale word, "a" before one, "minus" before a number, "plus" before a country
// code, "oh" and "double" inside digit strings; not the pronoun in "no one" or "one of
// them".
const SpokenNumberRules& number_rules();

// Two or more digit words ("five five five"), or a cardinal whose words stand in the
// order of spoken English ("two hundred and fifty four", "a thousand"), after an
// optional "minus" or "negative".
bool is_well_formed(std::string_view text);

// A well-formed number that is not negative, in digits ("three eight six" is 386, "sixty
// four" 64); nothing for other words.
std::optional<std::string> write_whole_number(std::string_view text);

// A number of hundreds said as a digit and a well-formed two-digit number: "one twenty
// five" is 125, "three fifty" 350; nothing for other words.
std::optional<std::int64_t> hundreds_said_in_pairs(std::string_view text);

// True when an "and" of the text stands between two number words without joining
// them into one number ("between one and two"): a number reader would drop it.
bool joins_two_numbers(std::string_view text);

// "two hours", "one second": the words before the last one, when they are one well-formed
// number, written in digits, and the last word as spoken; or nothing.
std::optional<std::string> write_count_before_word(std::string_view span);

// English words for a number written in digits before "hundred", "thousand",
// "million" and the larger scale words ("2.5 million" is "two point five million").
const DigitSpeller& digit_speller();

}  // namespace verbalith::itn::en::spoken_numbers
