// E-mail and web addresses that Chinese and Japanese written-to-spoken normalization
// spells character by character with its own words ("j o e y atto l i n u x dotto d e"),
// written back as one word ("joey@linux.de"). Only a spelling that holds an at word
// between letters, or begins like a web address, is one: single letters elsewhere stay.
#pragma once

#include <string>
#include <string_view>

#include "verbalith/tn/shared/electronic_spelling.hpp"

namespace verbalith::itn {

// The text with every spelled address written back; `at` is the word for "@" with its
// spaces, as the other direction says it.
std::string write_spelled_addresses(std::string_view text, const tn::ElectronicWords& words, std::string_view at);
// Whether the text may hold one: false spares the copy `write_spelled_addresses` makes.
bool may_hold_spelled_address(std::string_view text, const tn::ElectronicWords& words, std::string_view at);

}  // namespace verbalith::itn
