// Hindi written-to-spoken cardinal tagger: an optional "-", then ASCII digits with
// spaces, no-break spaces, "," and "." anywhere among them (all dropped, so
// "1,00,000" is "ek lakh"); the last tagger of the hi chain.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verbalith::tn::hi::cardinal {

std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::tn::hi::cardinal
