// A message catalogue's placeable, code the program fills in at run time: a variable
// ("{ $count }"), a term ("{ -brand-short-name }") or a function call
// ("{ NUMBER($size, maximumFractionDigits: 2) }"), and a format field of a program's
// message ("{0}", "{1:.2f}", "{author_sort[0]}"). Its digits are arguments, never read
// aloud: the placeable stays as written on both routes.
//
// Pure functions; any thread.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace verbalith::tn {

// The text read piece by piece around its placeables that hold a digit and its format
// fields ("%(name)s", "{:>8}"), which stay as written; a text without one is read whole.
std::string read_around_placeables(std::string_view text, const std::function<std::string(std::string_view)>& read);

}  // namespace verbalith::tn
