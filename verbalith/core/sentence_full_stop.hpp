// The full stop that ends a text as a sentence, found one way for the sentence scanner
// and the grammar route: closing brackets and quotation marks after it leave it the
// sentence's ("He said \"it was 1999.\"").
//
// Pure functions; any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace verbalith {

// A mark that may follow a sentence's full stop: a closing bracket or any quotation mark.
bool is_closing_mark(char32_t c);

// A mark that may open a sentence before its first word: an opening bracket or a
// quotation mark ("(Was", "„Was", "«Was").
bool is_opening_mark(char32_t c);

// Where the text's run of closing marks and white space at its end begins (its size
// when it ends in neither).
std::size_t end_before_closing_marks(std::string_view text);

// The byte offset of the full stop that ends a text of two words or more: its last
// character before the closing marks and white space at its end, when that is ".".
std::optional<std::size_t> sentence_full_stop(std::string_view text);

}  // namespace verbalith
