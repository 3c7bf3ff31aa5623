// A code's head said before its number, which the written-to-spoken side reads apart:
// a cell or a key ("B seven", "F twelve", "Ctrl+F four"), a variable of a macro with its
// type's letter in front ("oStudent one", "sDir two"), the number of dimensions
// before "D" ("three D") and a score's octave mark ("eight va"). Each is written as the
// one word it is ("B7", "F12", "Ctrl+F4", "oStudent1", "sDir2", "3D", "8va"). A capitalised word before a number ("Sheet
// two", "Chapter two") keeps its space: prose writes both.
//
// Pure functions; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "verbalith/core/sentence_scanner.hpp"

namespace verbalith::itn::en::code_number {

// The code, or nothing when the span is no head and a number said after it, nor a
// number and "D" or an octave mark's letters.
std::optional<std::string> parse(std::string_view span);

// Each head and the number after it, and each number of dimensions and its "D", become
// one run; a letter that opens a sentence ("A two ...") or stands after a number ("two x
// four") is left as it was.
void join_code_numbers(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

}  // namespace verbalith::itn::en::code_number
