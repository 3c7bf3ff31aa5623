// The English number words the spoken-to-written readers know, in one table: "zero" to
// "nineteen", the tens, "hundred" and the scale words up to "sextillion" with the Indian
// "lakh" and "crore". Every English reader, the sentence scanner's number test and the
// speller of digits before a scale word look words up here.
//
// Constant data; any thread.
#pragma once

#include <initializer_list>
#include <optional>
#include <string_view>

#include "verbalith/core/integer_text.hpp"

namespace verbalith::itn::en {

enum class NumberWordKind { zero, unit, teen, tens, hundred, scale };

struct NumberWord {
    std::string_view text;
    NumberWordKind kind;
    Int128 value;
};

// The entry of a lower-case word, or nullptr for a word that is no number word.
const NumberWord* find_number_word(std::string_view word);

// The value of a lower-case number word of one of `kinds`, or nothing.
std::optional<Int128> number_value(std::string_view word, std::initializer_list<NumberWordKind> kinds);

// "zero" to "nineteen" for 0 to 19, and the tens words for 20, 30 ... 90.
std::string_view number_word_for(int value);

// The power of a thousand that a short-scale word names: 1 for "thousand", 2 for
// "million" ... 7 for "sextillion"; 0 for "lakh", "crore" and every other word.
int thousands_power(std::string_view word);

// The short-scale word of a power of a thousand: "thousand" for 1 ... "sextillion" for 7;
// empty for any other power.
std::string_view short_scale_word(int power);

}  // namespace verbalith::itn::en
