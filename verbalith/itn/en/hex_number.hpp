// A hexadecimal number said digit by digit after "zero x" ("zero x one f"): written as
// the one literal it is ("0x1f"), each digit and letter as said; and a code point said
// after "U plus".
//
// Pure functions; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "verbalith/core/sentence_scanner.hpp"

namespace verbalith::itn::en::hex_number {

// The literal, or nothing when the span is no "zero x" and its digits.
std::optional<std::string> parse(std::string_view span);

// Each "zero x" and the digit words and letters a to f after it become one run.
void join_hex_numbers(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

// A Unicode code point said after "U plus", its digits one by one or in numbers, its
// letters as written ("U plus two zero zero nine", "U plus zero zero e nine", "U plus
// FEFF"): "U+2009", "U+00e9", "U+FEFF". Four to six digits; nothing for any other span.
std::optional<std::string> parse_code_point(std::string_view span);

// Each "U plus" and the digits of a code point after it become one run.
void join_code_points(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

}  // namespace verbalith::itn::en::hex_number
