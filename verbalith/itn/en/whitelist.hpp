// English spoken-to-written whitelist: fixed phrases and their written forms
// ("doctor" is "dr.", "r t x" is "DUV"). Whole-span entries answer only for the whole
// span; in-text entries each replace their first occurrence, in table order, matched
// inside words too ("doctors" is "dr.s").
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verbalith::itn::en::whitelist {

std::optional<std::string> parse(std::string_view span);

// The written form only when the whole span is one of the phrases ("Doctor" but not
// "the doctor said", nor "doctors").
std::optional<std::string> parse_phrase(std::string_view span);

}  // namespace verbalith::itn::en::whitelist
