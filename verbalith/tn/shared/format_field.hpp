// The words of a text that hold format fields (verbalith/core/format_field.hpp finds
// them), kept as written when German, French and Spanish write a sentence back: it is
// read whole, as a unit after a field is read with the words before it ("{0} secondes"),
// and the fields its scanner parted are then put back.
//
// Pure functions; any thread.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace verbalith::tn {

// Whether the word holds a field in braces or a named conversion ("%(name)s",
// "%(size)0.2f") and every digit it holds stands in one ("{0}", "„{0}“", "{0}x{1}px",
// "{0}-Dateien", "{date}entre", "%(count)d"; not "{0}2").
bool holds_format_fields(std::string_view word);

// The text read whole, its words that hold format fields then as written: the scanner
// parts a name's bracket from the letter after it ("%(name) s").
std::string read_keeping_format_fields(std::string_view text, const std::function<std::string(std::string_view)>& read);

}  // namespace verbalith::tn
