// English written-to-spoken whitelist tagger: known abbreviations as a whole span
// ("Dr." is "doctor"), then initials merged into capitals ("U.S.A." is "USA"). Also
// the small steps the other English TN taggers share: comma removal, the digits-only
// test and the gathering of measure units.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace verbalith::tn::en::whitelist {

// Every (written, spoken) entry of the table, in no particular order.
std::vector<std::pair<std::string, std::string>> entries();

// Exact, case-sensitive lookup in the table; nothing for a span that is no key.
std::optional<std::string> lookup(std::string_view written);

std::optional<std::string> parse(std::string_view span);

// "J. R. R." is "JRR": at least two pieces between periods and spaces, each one
// capital ASCII letter; nothing otherwise.
std::optional<std::string> merge_initials(std::string_view span);

}  // namespace verbalith::tn::en::whitelist

namespace verbalith::tn::en {

// Every character but ',' ("1,250" is "1250"); periods and spaces stay.
std::string remove_commas(std::string_view text);

// True when no character lies outside '0' to '9' (the empty text included).
bool is_digits_only(std::string_view text);

// The (key, unit) pairs of `units`, in the map's order, that `accepts(span, key)`
// keeps; the measure tagger sorts them itself.
template <class UnitMap, class Accepts>
auto gather_units(const UnitMap& units, std::string_view span, Accepts&& accepts) {
    std::vector<std::pair<typename UnitMap::key_type, typename UnitMap::mapped_type>> kept;
    for (const auto& [key, unit] : units) {
        if (accepts(span, std::string_view(key))) kept.emplace_back(key, unit);
    }
    return kept;
}

}  // namespace verbalith::tn::en
