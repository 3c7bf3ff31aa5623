// The name of a processor architecture or a network interface said with its number ("x
// eighty six", "arm sixty four", "s three nine zero x", "eth zero"): written as the one
// word it is ("x86", "arm64", "s390x", "eth0"), not as a name and a count. Only the
// names of fixed lists are joined, and a program's names of things in camel case
// ("softBodySpring three" is softBodySpring3); any other word before a number said whole
// keeps its space (digits said one by one after a code's letters: spelled_code).
//
// Pure functions over constant lists; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "verbalith/core/sentence_scanner.hpp"

namespace verbalith::itn::en::machine_name {

// The name, its stem written as said ("AArch sixty four" is "AArch64"), or nothing when
// the span is no name of the lists.
std::optional<std::string> parse(std::string_view span);

// Each number after such a stem (a run, or a lone number word), with the letters that end
// the name after it ("el" of "mips sixty four el"), becomes one run from the stem on.
void join_machine_names(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

// A number and the one letter written glued to it: a network's generation ("four G" is
// 4G) and a multiplier or a speed ("two x", "one point five x" are 2x, 1.5x). Nothing
// for other spans.
std::optional<std::string> parse_glued_letter(std::string_view span);

// Each number run followed by such a letter takes the letter in; not before another
// number ("three x four").
void join_glued_letters(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

}  // namespace verbalith::itn::en::machine_name
