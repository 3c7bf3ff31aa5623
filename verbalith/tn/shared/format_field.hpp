// A format string's replacement field ("{0}", "{1:.2f}", "{:>8}", "{series_index[0]}"):
// the program puts a name or a value there, so its digits are an argument's number or
// index, not a count to read aloud. German and French keep such a field as written on
// both routes, as they keep a printf conversion.
//
// Pure functions; any thread.
#pragma once

#include <cstddef>
#include <string_view>

namespace verbalith::tn {

// One past the "}" of the field that opens at `open` ("{" there), or 0: no blank and no
// brace inside, a name of letters, digits and "_" with indexes ("[0]") or attributes
// (".x") after it, then an optional conversion ("!r") and a format after ":".
std::size_t format_field_end(std::string_view text, std::size_t open);

// Whether the word holds a field with a digit and every digit it holds stands in one
// ("{0}", "„{0}“", "{0}x{1}px", "{0}-Dateien"; not "{0}2").
bool holds_format_fields(std::string_view word);

}  // namespace verbalith::tn
