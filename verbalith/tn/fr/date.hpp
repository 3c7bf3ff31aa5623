// French written-to-spoken dates: "1er mai" is "premier mai", "2e mai 2020" "deux mai
// deux mille vingt", "1/5/2020" "premier mai deux mille vingt", "1990s" "les annees
// mille neuf cent quatre-vingt-dix". Years are spoken as whole numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace verbalith::tn::fr::date {

std::string verbalize_year(std::uint32_t year);

// "1er mai", "2eme mai", "2e mai 2020", "15 mai" on the lower-cased words.
std::optional<std::string> parse_french_date(std::span<const std::string_view> words);

std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::tn::fr::date
