// German words read with the words around them before the taggers and the grammar:
// "Fr." is Friday in a span of days or before a date ("Mo.-Fr.", "Fr., 12. März") and a
// title elsewhere; "#23" is "Nummer 23"; "5x" "5 mal"; "32er-Packs", "4-jährige" and
// "3-fach" say the number inside the word; "1500,-- Euro" has no cents; a unit after a
// fraction word is its name ("ein viertel l"); "Mrd.", "Mio." after an amount are the
// scale's word, with the currency sign's name after it ("€1,2 Mrd."); and a roman
// numeral after a name, a numbering word or before "Jahrhundert" is read, a ruler's in
// the case a preposition before the name asks ("unter Karl V." is "unter Karl dem
// fuenften").
//
// Pure; any thread.
#pragma once

#include <string>
#include <string_view>

namespace verbalith::tn::de {

std::string read_in_context(std::string_view text);

// The names of rulers whose numeral is said as an ordinal ("Friedrich", "Katharina"),
// and whether the name is a queen's or an empress's.
bool is_regnal_name(std::string_view name);
bool is_feminine_regnal_name(std::string_view name);

}  // namespace verbalith::tn::de
