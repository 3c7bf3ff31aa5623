// French spoken-to-written e-mail addresses: "alpha point beta arobase gamma point
// delta" is "alpha.beta@gamma.delta". " arobase " (or else " at ") splits the local part
// from the domain; each part is read word by word.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "verbalith/core/sentence_scanner.hpp"

namespace verbalith::itn::fr::electronic {

// One part of the address: digit words, "point", "tiret", "sous-tiret", "underscore"
// and "tiret du bas" become characters, other words stay; nothing between the pieces.
std::string convert_email_part(std::string_view part);

std::optional<std::string> parse(std::string_view span);

// The address of a window of a sentence, only when the window holds nothing else
// (see lone_address).
std::optional<std::string> parse_whole_address(std::string_view span);

// An address of a sentence spelled in more words than a window holds becomes one run
// (see join_long_addresses).
void join_long_addresses(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

}  // namespace verbalith::itn::fr::electronic
