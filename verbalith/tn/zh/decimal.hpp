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

// Of a sentence's window: a version or address, its groups joined by "dian" ("2.6.25" is
// "er dian liu dian er shi wu"), where the cardinal reading would join their digits.
std::optional<std::string> parse_dotted_groups(std::string_view span);

}  // namespace verbalith::tn::zh::decimal
