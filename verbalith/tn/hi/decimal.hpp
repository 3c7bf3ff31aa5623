// Hindi written-to-spoken decimal tagger: digits, "." and the fraction digits
// (spoken one by one after "dashmlav"), with an optional "crore", "lakh" or
// "hazaar" after them: "2.5 lakh" is "do dashmlav paanch lakh". Unlike the
// European languages, "," is never a decimal point here.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace verbalith::tn::hi::decimal {

// "crore", "lakh", "hazaar": the order in which they are tried.
const std::vector<std::string_view>& scale_words();

std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::tn::hi::decimal
