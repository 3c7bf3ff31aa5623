// French written-to-spoken dates: "1er mai" is "premier mai", "2e mai 2020" "deux mai
// deux mille vingt", "1/5/2020" "premier mai deux mille vingt", "1990s" "les annees
// mille neuf cent quatre-vingt-dix". Years are spoken as whole numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>
#include <string>
#include <string_view>

#include "verbalith/tn/shared/european_dates.hpp"

namespace verbalith::tn::fr::date {

std::string verbalize_year(std::uint32_t year);

// Month names, day, year and decade words and the joiner of this language's dates.
const DateLanguage& date_language();

// "1er mai", "2eme mai", "2e mai 2020", "15 mai" on the lower-cased words.
std::optional<std::string> parse_french_date(const std::vector<std::string_view>& words);

std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::tn::fr::date
