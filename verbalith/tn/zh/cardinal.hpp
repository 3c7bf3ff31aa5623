// Chinese written-to-spoken cardinal tagger: an optional "-", then ASCII digits with
// spaces, no-break spaces, "," and "." anywhere among them (all dropped, so
// "1,234,567" is "yi bai er shi san wan si qian wu bai liu shi qi"); the last tagger
// of the zh chain.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verbalith::tn::zh::cardinal {

std::optional<std::string> parse(std::string_view span);

// Of a sentence's window: only marks that group by thousands are dropped; a list ("4,1,2,3")
// or numbers a blank apart ("2 0 0") are no one number.
std::optional<std::string> parse_in_sentence(std::string_view span);

}  // namespace verbalith::tn::zh::cardinal
