// French written-to-spoken decimal tagger: "," or "." between an integer part
// (which may be empty) and the fraction, an optional scale word after it; the
// fraction is read digit by digit.
#pragma once

#include <optional>
#include <vector>
#include <string>
#include <string_view>

namespace verbalith::tn::fr::decimal {

// The scale words in the order they are tried.
const std::vector<std::string_view>& scale_words();

std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::tn::fr::decimal
