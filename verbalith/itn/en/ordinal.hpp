// English spoken-to-written ordinal tagger: "twenty first" is "21st", "one
// hundredth" is "100th". The words before the ordinal word are read with the
// standard cardinal reader.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "verbalith/core/sentence_scanner.hpp"

namespace verbalith::itn::en::ordinal {

std::optional<std::string> parse(std::string_view span);

// "one second", "ten second": a count of the time unit, which makes no ordinal with the
// number before it ("twenty second" is 22nd, "ten second" is no 12th), written "1
// second", "10 second"; after "a" or "an" any count ("a thirty second delay"); or nothing.
std::optional<std::string> parse_count_and_second(std::string_view span);

// A number run and the word "second" after it that make such a count are one run (with
// the article before, where only it makes the count), so no window reads "second" alone
// as "2nd".
void join_count_and_second(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

}  // namespace verbalith::itn::en::ordinal
