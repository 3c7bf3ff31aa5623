// A code whose letters are glued to a number said digit by digit ("sha two five six",
// "h two six four", "u three two"): written as the one word it is ("sha256", "h264",
// "u32"). A number on its own is said whole ("two hundred fifty six"), so digits said
// one by one right after a name's letters are that name's own. A word that is said
// before a number of its own ("room four zero two", "call five five five") keeps its
// space, as does a capitalised word ("Flight two one").
//
// Pure functions over constant lists; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "verbalith/core/sentence_scanner.hpp"

namespace verbalith::itn::en::spelled_code {

// The code, or nothing when the span is no name's letters and two digit words or more.
std::optional<std::string> parse(std::string_view span);

// `word` without the underscores it opens with: a kernel's or a compiler's type ("__u32")
// is read by the letters after them.
std::string_view without_leading_underscores(std::string_view word);

// True when `ending` is "sum" or "sums" in the case of `name`'s letters: a checksum tool
// or its list ("md5sum", "MD5SUMS"), where "MD5 sum" is the hash's sum in prose.
bool is_checksum_tool(std::string_view name, std::string_view ending);

// True when the number that ends before pretoken `end` goes on: another number word, a
// mark's word ("dot", "point": an address's or a version's next part), or a word or
// mark glued to it ("five-rpi"). A code's number stops there.
bool number_goes_on(const std::vector<Pretoken>& pretokens, std::size_t end);

// Each name's letters and the digit words after them (and a checksum tool's ending)
// become one run.
void join_spelled_codes(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

}  // namespace verbalith::itn::en::spelled_code
