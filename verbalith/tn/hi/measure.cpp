#include "verbalith/tn/hi/measure.hpp"

#include <algorithm>

#include "verbalith/core/text.hpp"
#include "verbalith/tn/hi/number_words.hpp"
#include "verbalith/tn/shared/unit_candidates.hpp"

namespace verbalith::tn::hi::measure {

namespace {

std::optional<std::string> withUnit(std::string_view span, std::string_view symbol, const UnitInfo& unit) {
    const std::optional<UnitNumber> number = read_unit_number(span.substr(0, span.size() - symbol.size()));
    if (!number) return std::nullopt;
    const std::string sign = number->negative ? "rhin " : "";
    if (const std::optional<std::string>& fraction = number->fraction) {
        // "5. km" has nothing to say after "dashmlav", "1.5.5 km" a point it would drop.
        if (fraction->empty() || !std::all_of(fraction->begin(), fraction->end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return std::nullopt;
        }
        return sign + number_to_words(number->integer) + " dashmlav " + spell_digits(*fraction) + " " + std::string(unit.plural);
    }
    return sign + number_to_words(number->integer) + " " + std::string(number->integer == 1 ? unit.singular : unit.plural);
}

}  // namespace

const std::unordered_map<std::string_view, UnitInfo>& UNITS() {
    static const std::unordered_map<std::string_view, UnitInfo> units = {
        {"mm", {"millimetre", "millimetre"}},
        {"cm", {"centimetre", "centimetre"}},
        {"m", {"metre", "metre"}},
        {"km", {"kilometre", "kilometre"}},
        {"in", {"inch", "inch"}},
        {"ft", {"feet", "feet"}},
        {"mi", {"mile", "mile"}},
        {"mg", {"milligram", "milligram"}},
        {"g", {"gram", "gram"}},
        {"kg", {"kilogram", "kilogram"}},
        {"lb", {"pound", "pound"}},
        {"oz", {"aunce", "aunce"}},
        {"t", {"tan", "tan"}},
        {"ml", {"millilitre", "millilitre"}},
        {"l", {"litre", "litre"}},
        {"L", {"litre", "litre"}},
        {"km/h", {"kilometre prati ghanta", "kilometre prati ghanta"}},
        {"mph", {"mile prati ghanta", "mile prati ghanta"}},
        {"m/s", {"metre prati second", "metre prati second"}},
        {"s", {"second", "second"}},
        {"sec", {"second", "second"}},
        {"min", {"minat", "minat"}},
        {"h", {"ghanta", "ghante"}},
        {"hr", {"ghanta", "ghante"}},
        {"\xC2\xB0" "C", {"digri selsiyas", "digri selsiyas"}},
        {"\xC2\xB0" "F", {"digri farenheit", "digri farenheit"}},
        {"KB", {"kilobyte", "kilobyte"}},
        {"MB", {"megabyte", "megabyte"}},
        {"GB", {"gigabyte", "gigabyte"}},
        {"TB", {"terabyte", "terabyte"}},
        {"%", {"pratishat", "pratishat"}},
        {"Hz", {"hertz", "hertz"}},
        {"kHz", {"kilohertz", "kilohertz"}},
        {"MHz", {"megahertz", "megahertz"}},
        {"GHz", {"gigahertz", "gigahertz"}},
    };
    return units;
}

std::optional<std::string> parse(std::string_view span) {
    return first_unit_reading(UNITS(), span, &withUnit);
}

}  // namespace verbalith::tn::hi::measure
