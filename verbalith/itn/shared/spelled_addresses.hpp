// E-mail and web addresses that Chinese and Japanese written-to-spoken normalization
// spells character by character with its own words ("j o e y atto l i n u x dotto d e"),
// written back as one word ("joey@linux.de"). Only a spelling that holds an at word
// between letters, or begins like a web address, is one: single letters elsewhere stay.
#pragma once

#include <string>
#include <string_view>

#include "verbalith/tn/shared/electronic_spelling.hpp"

namespace verbalith::itn {

// Whether the text holds a word that every spelled address holds: without one, the text
// can be read as it stands, without the copy the writer hands back.
bool may_spell_address(std::string_view text, const tn::ElectronicWords& words, std::string_view at);

// The text with every spelled address written back; `at` is the word for "@" with its
// spaces, as the other direction says it.
std::string write_spelled_addresses(std::string_view text, const tn::ElectronicWords& words, std::string_view at);

}  // namespace verbalith::itn
