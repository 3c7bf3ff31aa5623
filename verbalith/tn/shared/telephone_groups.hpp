// The written-to-spoken reading of a telephone number as its digit groups, shared by
// every language's telephone tagger with the language's digit words: "+44 20 7946"
// is "plus four four, two zero, seven nine four six" in English.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "verbalith/tn/shared/number_taggers.hpp"

namespace verbalith::tn {

// Digit groups in order: a space, "(", ")", "-" or "." ends a group; any other
// character (an inner "+") is skipped and the digits on its two sides join.
std::vector<std::string> split_phone_groups(std::string_view text);

// Two numbers of three digits or more that end in 0 around one hyphen, neither with a
// leading zero ("800-1000", "750-1250"): a range, never a telephone number ("0800-1200"
// and "555-1200" may be one).
bool is_round_tens_range(std::string_view span);

// Two numbers around one hyphen set apart by spaces ("1024 - 65535"): in Chinese and
// Japanese text a range, where a telephone number writes its dashes against the digits.
bool is_spaced_range(std::string_view span);

// A package's version with its revision, as a listing writes it: digits, points between
// digit runs, one hyphen and digits ("0.13-4", "2.24.33-2", "9.0.1378-2"); no telephone
// number holds one.
bool is_version_with_revision(std::string_view word);

// A trimmed span of at least 7 digits, group separators (at least one, and not one
// full stop alone, which is a decimal point) and "+" only, starting with a digit, "+",
// "(" or "-", ending in a digit or ")", its brackets in pairs,
// read group by group and joined by ", "; a leading "+" is spoken `plus` ("plus ").
std::optional<std::string> read_phone_groups(std::string_view span, const DigitWords& digits,
                                             std::string_view plus = "plus ");

}  // namespace verbalith::tn
