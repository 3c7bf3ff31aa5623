// English number words as the synthesis front ends write them: Verbalith's English words, with
// the hyphen that joins a ten and a unit (twenty-one, twenty-first). Pure; any thread.
//
//   englishCardinalWords(1021);  // "one thousand twenty-one"
//   englishOrdinalOf("thirty-two");  // "thirty-second"
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrune::tts {

// The words with a hyphen between a ten and the unit or ordinal unit after it.
std::string withTensHyphenated(std::string_view words);

// "minus" before a negative value, no "and", no commas.
std::string englishCardinalWords(std::int64_t value);
std::string englishOrdinalWords(std::int64_t value);
// A year from 1000 to 9999 as Verbalith reads it (nineteen oh five, two thousand, three
// thousand, nineteen hundred); any other value as its cardinal words.
std::string englishYearWords(std::int64_t value);
// The fraction numerator/denominator as Verbalith reads it (one half, three eighths, five over
// one); the denominator is not 0.
std::string englishFractionWords(std::int64_t numerator, std::int64_t denominator);
// Cardinal words made ordinal at their last word, after a space or a hyphen ("twenty-one" is
// "twenty-first", "one hundred" "one hundredth").
std::string englishOrdinalOf(std::string_view cardinalWords);

}  // namespace kestrune::tts
