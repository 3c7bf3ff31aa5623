// Marks that a spreadsheet or a help text glues to a name, which the written-to-spoken side
// reads as words apart: an error value's hash ("hash VALUE!" for "#VALUE!", "hash N slash
// A" for "#N/A", "hash DIV/zero!" for "#DIV/0!") and a placeholder's dollar ("dollar[officename]" for "$[officename]").
// The sentence written back keeps them apart ("# VALUE!", "a hash NAME?"); here each is
// glued back.
//
// Pure function; any thread.
#pragma once

#include <string>

namespace verbalith::itn::en::help_marks {

std::string join_help_marks(std::string sentence);

}  // namespace verbalith::itn::en::help_marks
