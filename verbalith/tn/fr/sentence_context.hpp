// French words read with the words around them before the taggers and the grammar: a
// roman numeral after a regnal name, a numbering word or another name ("Louis XIV" is
// "Louis quatorze", "François Ier" "François premier", "tome III" "tome trois"), a
// numeral with its ordinal ending ("XIXe siècle" is "dix-neuvieme siècle"), and an
// amount with a scale's short form ("1,2 Md€" is "1,2 milliard d'euros").
//
// Pure; any thread.
#pragma once

#include <string>
#include <string_view>

namespace verbalith::tn::fr {

std::string read_in_context(std::string_view text);

}  // namespace verbalith::tn::fr
