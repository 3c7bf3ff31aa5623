// A format string's replacement field ("{0}", "{1:.2f}", "{:>8}", "{series_index[0]}"):
// the program puts a name or a value there, so its digits are an argument's number or
// index, not a count to read aloud; so are a named conversion's ("%(count)d"). German
// and French keep both as written on both routes, as they keep a printf conversion.
//
// Pure functions; any thread.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace verbalith::tn {

// One past the "}" of the field that opens at `open` ("{" there), or 0: no blank and no
// brace inside, a name of letters, digits and "_" with indexes ("[0]") or attributes
// (".x") after it, then an optional conversion ("!r") and a format after ":".
std::size_t format_field_end(std::string_view text, std::size_t open);

// Whether the word holds a field with a digit or a named conversion ("%(name)s",
// "%(size)0.2f") and every digit it holds stands in one ("{0}", "„{0}“", "{0}x{1}px",
// "{0}-Dateien", "%(count)d"; not "{0}2").
bool holds_format_fields(std::string_view word);

// The text read whole, its words that hold format fields then as written: the scanner
// parts a name's bracket from the letter after it ("%(name) s").
std::string read_keeping_format_fields(std::string_view text, const std::function<std::string(std::string_view)>& read);

}  // namespace verbalith::tn
