// A message template's numbered placeholder in German and French ("$1", "„$2“",
// "$1$2$3"): the program puts a name or a count there. In the catalogues, manuals and
// scripts these languages ship, a sign before a single digit with no cents or scale after
// it ("höchstens $2 Zeichen", "awk '{print $1}'") is a placeholder or a shell's argument,
// not an amount: in a sentence it stays as written on both routes. The money reader alone
// still says "$5"; "$12", "$2,50" and "$2 millions" are amounts in a sentence too.
//
// Pure function; any thread.
#pragma once

#include <string_view>

namespace verbalith::tn {

// Whether the word, quotes and brackets around it aside, is one or more "$" each
// followed by one digit from 1 to 9.
bool is_numbered_placeholder(std::string_view word);

}  // namespace verbalith::tn
