// A message template's numbered placeholder in German and French ("$1", "„$2“",
// "$1$2$3"): the program puts a name or a count there. These languages write an amount
// with its sign after the number ("5 $"), so a sign before a single digit, nothing after
// it, is no amount of dollars: it stays as written on both routes.
//
// Pure function; any thread.
#pragma once

#include <string_view>

namespace verbalith::tn {

// Whether the word, quotes and brackets around it aside, is one or more "$" each
// followed by one digit from 1 to 9.
bool is_numbered_placeholder(std::string_view word);

}  // namespace verbalith::tn
