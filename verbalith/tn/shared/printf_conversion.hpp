// A printf conversion of a message catalogue ("%d", "%5.2f", "%-8s", "%1$s", "%1$S", "%%"): a
// placeholder the program fills in, kept as written, never read aloud as "percent".
//
// Pure function; any thread.
#pragma once

#include <string_view>

namespace verbalith::tn {

// Whether the whole word is one conversion: "%", an optional argument number and "$",
// flags ("-+#0"; not the space flag, which "% a" of a sentence would be), a width and a
// precision (digits or "*"), a length ("l", "ll", "h", "hh", "L", "z", "j", "t", "q") and
// the conversion letter; or "%%".
bool is_printf_conversion(std::string_view word);

}  // namespace verbalith::tn
