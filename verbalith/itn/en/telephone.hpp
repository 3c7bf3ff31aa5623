// English spoken-to-written telephone numbers and their kin: "five five five one two
// three four" is "555-1234", "plus forty four ..." starts with "+44", "one nine two
// dot one six eight dot one dot one" is "192.168.1.1", "ssn is ..." "ssn is
// 123-45-6789", and codes of single letters and numbers: "g t x ten eighty" is
// "GTX 1080". "double" and "triple" repeat the next digit.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "verbalith/core/sentence_scanner.hpp"

namespace verbalith::itn::en::telephone {

bool should_uppercase_abbrev(std::string_view letters);

// Digit words, "double"/"triple" and number words to one digit string; other words
// are skipped.
std::optional<std::string> parse_digit_sequence_with_double(std::string_view text);

// A lower-case, trimmed text with an optional spoken country code, grouped by length.
std::optional<std::string> parse_phone_number(std::string_view text);

std::optional<std::string> parse(std::string_view span);

// A run of a sentence said digit by digit, written as one string of digits ("eight zero
// two one one" is "80211"), grouped only where it is a telephone number: ten digits
// with an area code (and a 1 before them), digit groups a comma apart (as a written
// number with dashes is said: "555-123-4567", "+44 20 7946 0958"), or seven digits and
// more after "call", "phone", "fax" and the like. Nothing for any other run, and for a
// clock time ("one oh five").
std::optional<std::string> parse_in_sentence(std::string_view run);

// Joins the digit groups of one telephone number said a comma apart into one run, and a
// telephone word ("call", "phone number is") with the digits after it.
void join_digit_groups(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

// A time zone's offset ("plus zero two zero zero", "UTC plus two") is its own number
// run: the year or the clock time before it ("twenty fourteen", "ten thirty") ends
// where it begins.
void join_zone_offsets(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

// Such an offset alone ("utc minus three thirty" is "UTC-3:30"), or nothing.
std::optional<std::string> parse_zone_offset(std::string_view span);

}  // namespace verbalith::itn::en::telephone
