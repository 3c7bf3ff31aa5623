// The unit keys a measure span may end with, longest first: the span ends with the
// key and is the key itself, or a one-letter key has an ASCII space before it (or a
// digit, for the few that glue), or a longer key an ASCII space or digit. Every language's measure tagger uses it with
// its own unit table.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "verbalith/core/text.hpp"
#include "verbalith/tn/en/whitelist.hpp"

namespace verbalith::tn {

bool accepts_unit_key(std::string_view span, std::string_view key);

// The one-letter keys that may also stand right after the digits ("5m", "2l"); the
// others do not ("1990s" is a decade, "14h" a time, "5F" a floor, "5A" a room), but
// volts ("a 3V cell").
constexpr bool unit_glues_to_digits(std::string_view key) {
    return key == "m" || key == "g" || key == "l" || key == "L" || key == "V";
}

// The number in front of a unit: an optional "-", then only ASCII digits, spaces, ","
// and "." (spaces group digits; the comma is the decimal point when there is one,
// else the full stop). The integer part fits int64 (empty before a point: 0); the
// fraction is what follows the first point, unchecked.
struct UnitNumber {
    bool negative;
    std::int64_t integer;
    std::optional<std::string> fraction;
};
std::optional<UnitNumber> read_unit_number(std::string_view number);

template <class UnitMap>
auto unit_candidates(const UnitMap& units, std::string_view span) {
    // Asked of every unit for every measure window: the last byte turns most keys away
    // before the call.
    auto kept = en::gather_units(units, span, [](std::string_view within, std::string_view key) {
        return !key.empty() && key.size() <= within.size() && key.back() == within.back() && accepts_unit_key(within, key);
    });
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
        return std::string_view(a.first).size() > std::string_view(b.first).size();
    });
    return kept;
}

// The trimmed span read with the first of its unit candidates, longest key first, that
// `read(trimmed, key, unit)` makes a reading of; nothing for a blank span.
template <class UnitMap, class Read>
std::optional<std::string> first_unit_reading(const UnitMap& units, std::string_view span, Read read) {
    const std::string_view trimmed = trim(span);
    if (trimmed.empty()) return std::nullopt;
    for (const auto& [key, unit] : unit_candidates(units, trimmed)) {
        if (std::optional<std::string> out = read(trimmed, key, unit)) return out;
    }
    return std::nullopt;
}

}  // namespace verbalith::tn
