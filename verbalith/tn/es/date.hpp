// Spanish written-to-spoken dates: "5 de mayo de 2020" is "cinco de mayo de dos mil
// veinte", "5/3/2020" "cinco de marzo de dos mil veinte", "1990s" "los anos mil
// novecientos noventa". Years are spoken as whole numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>
#include <string>
#include <string_view>

#include "verbalith/tn/shared/european_dates.hpp"

namespace verbalith::tn::es::date {

std::string verbalize_year(std::uint32_t year);

// Month names, day, year and decade words and the joiner of this language's dates.
const DateLanguage& date_language();

// "5 de mayo" and "5 de mayo de 2020" on the lower-cased words.
std::optional<std::string> parse_spanish_date(const std::vector<std::string_view>& words);

std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::tn::es::date
