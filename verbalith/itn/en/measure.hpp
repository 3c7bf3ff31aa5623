// English spoken-to-written quantities with a unit: "five kilometers" is "5 km",
// "sixty kilometers per hour" "60 km/h", "ten square feet" "10 sq ft", "five per
// square meter" "5 /m²", "twenty percent" "20 %". The unit table's order decides.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace verbalith::itn::en::measure {

using UnitMapping = std::pair<std::string_view, std::string_view>;  // " kilometers", "km"

// The 90 spoken units (each with a leading space) and their symbols, in the order
// they are tried; a new copy on each call.
std::vector<UnitMapping> get_unit_mappings();

// The symbol of a unit text, singular or plural.
std::optional<std::string_view> get_unit_symbol(std::string_view unit);

// A lower-case, trimmed "[minus ]<number> <unit>" as value text and unit symbol.
std::optional<std::pair<std::string, std::string>> parse_number_and_unit(std::string_view text);

std::optional<std::string> parse(std::string_view span);

// "24 h' alarms", "1 h's sleep": a genitive of time is no measure, and its apostrophe,
// which a symbol never takes, says so; the unit is written as the word again ("24
// hours' alarms", "1 hour's sleep").
std::string write_genitives_of_hours(std::string written);

}  // namespace verbalith::itn::en::measure
