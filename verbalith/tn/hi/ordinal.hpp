// Hindi written-to-spoken ordinal tagger: ASCII digits followed by "st", "nd",
// "rd", "th", "vaan" or "veen" (any of them after any number). 1 to 10 have words
// of their own ("pehla", "teesra"); from 11 on "vaan" joins the cardinal
// ("gyaarahvaan", "ek sauvaan").
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verbalith::tn::hi::ordinal {

std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::tn::hi::ordinal
