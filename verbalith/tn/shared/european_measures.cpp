#include "verbalith/tn/shared/european_measures.hpp"

#include "verbalith/core/text.hpp"
#include "verbalith/tn/shared/unit_candidates.hpp"

namespace verbalith::tn {

namespace {

std::optional<std::string> withUnit(std::string_view number, const UnitInfo& unit, const MeasureStyle& style) {
    const std::optional<UnitNumber> read = read_unit_number(number);
    if (!read) return std::nullopt;
    if (!read->fraction) {
        const std::string_view word = read->integer == 1 ? unit.singular : unit.plural;
        return style.whole(read->negative, read->integer) + " " + std::string(word);
    }
    // "5. km" has nothing to say after the point word.
    const std::string fraction = spell_digits_with(*read->fraction, style.digits);
    if (fraction.empty()) return std::nullopt;
    std::string out = read->negative ? std::string(style.negative) : std::string();
    out += style.speak(read->integer);
    out += style.point;
    out += fraction;
    return out + " " + std::string(unit.plural);
}

}  // namespace

std::optional<std::string> read_measure(const UnitTable& units, std::string_view span, const MeasureStyle& style) {
    const std::string_view trimmed = trim(span);
    if (trimmed.empty()) return std::nullopt;
    for (const auto& [key, unit] : unit_candidates(units, trimmed)) {
        const std::string_view number = trimmed.substr(0, trimmed.size() - key.size());
        if (std::optional<std::string> out = withUnit(number, unit, style)) return out;
    }
    return std::nullopt;
}

}  // namespace verbalith::tn
