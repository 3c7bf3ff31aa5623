// The name of a processor architecture said with its number ("x eighty six", "arm sixty
// four", "i three eight six", "s three nine zero x"): written as the one word it is
// ("x86", "arm64", "i386", "s390x"), not as a name and a count. Only the names of a fixed
// list are joined; any other word before a number keeps its space.
//
// Pure functions over a constant list; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "verbalith/core/sentence_scanner.hpp"

namespace verbalith::itn::en::architecture {

// The architecture's name, its stem written as said ("AArch sixty four" is "AArch64"), or
// nothing when the span is no name of the list.
std::optional<std::string> parse(std::string_view span);

// Each number run after such a stem, with the letters that end the name after it
// ("el" of "mips sixty four el"), becomes one run from the stem on.
void join_architectures(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

}  // namespace verbalith::itn::en::architecture
