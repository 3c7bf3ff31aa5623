// Chinese written-to-spoken decimal tagger: digits, "." and the fraction digits
// (spoken one by one after "dian"), with an optional scale word "yi" or "wan" after
// them, with or without a space: "1.5 wan" is "yi dian wu wan". "," is never a
// decimal point here.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace verbalith::tn::zh::decimal {

// "yi", "wan": the order in which they are tried.
const std::vector<std::string_view>& scale_words();

std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::tn::zh::decimal
