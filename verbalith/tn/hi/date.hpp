// Hindi written-to-spoken dates: decades ("1990s"), day-first and month-first dates
// with full English month names ("1st january 2024", "march 5, 2020") and numeric
// dates day/month/year ("15/08/1947"); always spoken day, month, year with the
// months' romanised Hindi names. A date with anything it cannot read declines.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verbalith::tn::hi::date {

std::optional<std::string> parse(std::string_view span);

// "5 march", "5th march 2020": day, month name, and a third token only if it is a
// four-digit year. `span` is trimmed.
std::optional<std::string> parse_day_month_year(std::string_view span);

// "march 5", "march 5, 2020", "october 2nd 1999". `span` is trimmed.
std::optional<std::string> parse_month_day_year(std::string_view span);

}  // namespace verbalith::tn::hi::date
