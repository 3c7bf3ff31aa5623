// The measure tagger that German, Spanish and French share: a number, then a unit key
// of the language's table (candidates as `unit_candidates` finds them), spoken as the
// number's words and the unit's singular or plural word. Each language brings its
// words, its number speller and its way of saying a whole amount.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "verbalith/tn/shared/number_taggers.hpp"

namespace verbalith::tn {

struct UnitInfo {
    std::string_view singular;
    std::string_view plural;
    bool feminine = false;  // counted by a feminine number ("une heure", "eine Stunde")
};

using UnitTable = std::unordered_map<std::string_view, UnitInfo>;

// The 35 unit keys (case-sensitive) with the words of one language.
enum class UnitLanguage { german, spanish, french };
UnitTable unit_table(UnitLanguage language);

struct MeasureStyle {
    NumberSpeller speak;  // the integer part of a decimal
    // A whole amount (its magnitude) with the sign word when negative: German "ein"
    // for 1, Spanish "un" for a final "uno".
    std::string (*whole)(bool negative, std::int64_t magnitude);
    // The same before a feminine unit; null where the number does not agree.
    std::string (*feminineWhole)(bool negative, std::int64_t magnitude);
    const DigitWords& digits;
    std::string_view point;     // with its spaces: " komma "
    // Said for a decimal written with a full stop ("1.6mm"), so that it comes back so;
    // empty where `point` is said for both marks.
    std::string_view fullStopPoint;
    std::string_view negative;  // with its trailing space: "minus "
    // Said for a "+" before the number ("+8 %", a rise); empty where a "+" declines.
    std::string_view positive = {};
};

// "5 km", "-1 m", "2,5 kg", "50%": the singular only for the whole amount 1, the
// plural for every other amount and every decimal. Nothing when no candidate key
// leaves a number before it (only digits, spaces, "," and "." after an optional "-").
std::optional<std::string> read_measure(const UnitTable& units, std::string_view span, const MeasureStyle& style);

}  // namespace verbalith::tn
