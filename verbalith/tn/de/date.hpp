// German written-to-spoken dates: "5. Mai" is "fuenfter mai", "05.03.2020" "fuenfter
// maerz zweitausendzwanzig", "January 5th, 2020" "fuenfter januar zweitausendzwanzig",
// "2020s" "die zweitausendzwanziger jahre". Years are spoken as whole numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>
#include <string>
#include <string_view>

#include "verbalith/tn/shared/european_dates.hpp"

namespace verbalith::tn::de::date {

std::string verbalize_year(std::uint32_t year);

// Month names, day, year and decade words and the joiner of this language's dates.
const DateLanguage& date_language();

// "5. Mai" and "5. Mai 2020" on the lower-cased words.
std::optional<std::string> parse_german_date(const std::vector<std::string_view>& words);

std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::tn::de::date
