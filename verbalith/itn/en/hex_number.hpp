// A hexadecimal number said digit by digit after "zero x" ("zero x one f"): written as
// the one literal it is ("0x1f"), each digit and letter as said.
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

}  // namespace verbalith::itn::en::hex_number
