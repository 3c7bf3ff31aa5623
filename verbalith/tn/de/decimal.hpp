// German written-to-spoken decimals: a decimal comma, never a point ("3,14" is "drei
// komma eins vier", "1.5" is no decimal), and a lower-case scale word may follow
// ("2,05 milliarden").
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace verbalith::tn::de::decimal {

// The scale words in the order they are tried.
const std::vector<std::string_view>& scale_words();

std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::tn::de::decimal
