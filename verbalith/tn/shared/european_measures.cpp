#include "verbalith/tn/shared/european_measures.hpp"

#include "verbalith/core/text.hpp"
#include "verbalith/tn/shared/european_number.hpp"
#include "verbalith/tn/shared/unit_candidates.hpp"

namespace verbalith::tn {

namespace {

std::optional<std::string> withUnit(std::string_view number, const UnitInfo& unit, const MeasureStyle& style) {
    number = trim(number);
    // "- 5 km": the sign may stand apart.
    const bool negative = number.starts_with('-');
    const bool positive = !style.positive.empty() && number.starts_with('+');
    if (negative || positive) number = trim(number.substr(1));
    const std::string sign = positive ? std::string(style.positive) : std::string();
    const std::optional<EuropeanNumber> read = read_european_number(number);
    if (!read || read->negative) return std::nullopt;
    const std::optional<std::int64_t> integer = read->integer.empty() ? 0 : parse_int64_digits(read->integer);
    if (!integer) return std::nullopt;
    if (!read->fraction) {
        const std::string_view word = *integer == 1 ? unit.singular : unit.plural;
        const auto whole = unit.feminine && style.feminineWhole ? style.feminineWhole : style.whole;
        return sign + whole(negative, *integer) + " " + std::string(word);
    }
    const std::string fraction = spell_digits_with(*read->fraction, style.digits);
    std::string out = negative ? std::string(style.negative) : sign;
    out += style.speak(*integer);
    const std::size_t fullStop = number.rfind('.'), comma = number.rfind(',');
    const bool byFullStop = fullStop != std::string_view::npos && (comma == std::string_view::npos || fullStop > comma);
    out += byFullStop && !style.fullStopPoint.empty() ? style.fullStopPoint : style.point;
    out += fraction;
    return out + " " + std::string(unit.plural);
}

struct UnitRow {
    std::string_view key;
    UnitInfo words[3];  // German, Spanish, French
};

}  // namespace

UnitTable unit_table(UnitLanguage language) {
    static constexpr UnitRow rows[] = {
        {"mm", {{"millimeter", "millimeter"}, {"milimetro", "milimetros"}, {"millimetre", "millimetres"}}},
        {"cm", {{"zentimeter", "zentimeter"}, {"centimetro", "centimetros"}, {"centimetre", "centimetres"}}},
        {"m", {{"meter", "meter"}, {"metro", "metros"}, {"metre", "metres"}}},
        {"km", {{"kilometer", "kilometer"}, {"kilometro", "kilometros"}, {"kilometre", "kilometres"}}},
        // Spanish only: French reads areas and volumes among its shortenings after a number.
        {"m\xC2\xB2", {{}, {"metro cuadrado", "metros cuadrados"}, {}}},
        {"m2", {{}, {"metro cuadrado", "metros cuadrados"}, {}}},
        {"km\xC2\xB2", {{}, {"kilometro cuadrado", "kilometros cuadrados"}, {}}},
        {"cm\xC2\xB2", {{}, {"centimetro cuadrado", "centimetros cuadrados"}, {}}},
        {"m\xC2\xB3", {{}, {"metro cubico", "metros cubicos"}, {}}},
        // German "in" is the preposition ("790 in Rom"): no unit there.
        {"in", {{}, {"pulgada", "pulgadas"}, {"pouce", "pouces"}}},
        {"ft", {{"fuss", "fuss"}, {"pie", "pies"}, {"pied", "pieds"}}},
        {"mi", {{"meile", "meilen", true}, {"milla", "millas"}, {"mile", "miles"}}},
        {"mg", {{"milligramm", "milligramm"}, {"miligramo", "miligramos"}, {"milligramme", "milligrammes"}}},
        {"g", {{"gramm", "gramm"}, {"gramo", "gramos"}, {"gramme", "grammes"}}},
        {"kg", {{"kilogramm", "kilogramm"}, {"kilogramo", "kilogramos"}, {"kilogramme", "kilogrammes"}}},
        {"lb", {{"pfund", "pfund"}, {"libra", "libras"}, {"livre", "livres", true}}},
        {"oz", {{"unze", "unzen", true}, {"onza", "onzas"}, {"once", "onces", true}}},
        {"t", {{"tonne", "tonnen", true}, {"tonelada", "toneladas"}, {"tonne", "tonnes", true}}},
        {"ml", {{"milliliter", "milliliter"}, {"mililitro", "mililitros"}, {"millilitre", "millilitres"}}},
        {"l", {{"liter", "liter"}, {"litro", "litros"}, {"litre", "litres"}}},
        {"L", {{"liter", "liter"}, {"litro", "litros"}, {"litre", "litres"}}},
        {"km/h",
         {{"kilometer pro stunde", "kilometer pro stunde"},
          {"kilometro por hora", "kilometros por hora"},
          {"kilometre par heure", "kilometres par heure"}}},
        {"mph",
         {{"meile pro stunde", "meilen pro stunde"},
          {"milla por hora", "millas por hora"},
          {"mile par heure", "miles par heure"}}},
        {"m/s",
         {{"meter pro sekunde", "meter pro sekunde"},
          {"metro por segundo", "metros por segundo"},
          {"metre par seconde", "metres par seconde"}}},
        // French only: a flow and a turning speed, as French writes them.
        {"m\xC2\xB3/s", {{}, {}, {"metre cube par seconde", "metres cubes par seconde"}}},
        {"tr/min", {{}, {}, {"tour par minute", "tours par minute"}}},
        {"s", {{"sekunde", "sekunden", true}, {"segundo", "segundos"}, {"seconde", "secondes", true}}},
        {"sec", {{"sekunde", "sekunden", true}, {"segundo", "segundos"}, {"seconde", "secondes", true}}},
        {"min", {{"minute", "minuten", true}, {"minuto", "minutos"}, {"minute", "minutes", true}}},
        {"h", {{"stunde", "stunden", true}, {"hora", "horas"}, {"heure", "heures", true}}},
        {"hr", {{"stunde", "stunden", true}, {"hora", "horas"}, {"heure", "heures", true}}},
        {"\xC2\xB0" "C",
         {{"grad celsius", "grad celsius"},
          {"grado celsius", "grados celsius"},
          {"degre celsius", "degres celsius"}}},
        {"\xC2\xB0" "F",
         {{"grad fahrenheit", "grad fahrenheit"},
          {"grado fahrenheit", "grados fahrenheit"},
          {"degre fahrenheit", "degres fahrenheit"}}},
        // French only: bytes as French writes them.
        {"Ko", {{}, {}, {"kilooctet", "kilooctets"}}},
        {"Mo", {{}, {}, {"megaoctet", "megaoctets"}}},
        {"Go", {{}, {}, {"gigaoctet", "gigaoctets"}}},
        {"To", {{}, {}, {"teraoctet", "teraoctets"}}},
        // A bare degree sign: an oven's "200°", an angle's "90°".
        {"\xC2\xB0", {{"grad", "grad"}, {"grado", "grados"}, {"degre", "degres"}}},
        {"KB", {{"kilobyte", "kilobyte"}, {"kilobyte", "kilobytes"}, {"kilooctet", "kilooctets"}}},
        {"MB", {{"megabyte", "megabyte"}, {"megabyte", "megabytes"}, {"megaoctet", "megaoctets"}}},
        {"GB", {{"gigabyte", "gigabyte"}, {"gigabyte", "gigabytes"}, {"gigaoctet", "gigaoctets"}}},
        {"TB", {{"terabyte", "terabyte"}, {"terabyte", "terabytes"}, {"teraoctet", "teraoctets"}}},
        {"%", {{"prozent", "prozent"}, {"por ciento", "por ciento"}, {"pour cent", "pour cent"}}},
        {"Hz", {{"hertz", "hertz"}, {"hercio", "hercios"}, {"hertz", "hertz"}}},
        {"kHz", {{"kilohertz", "kilohertz"}, {"kilohercio", "kilohercios"}, {"kilohertz", "kilohertz"}}},
        {"MHz", {{"megahertz", "megahertz"}, {"megahercio", "megahercios"}, {"megahertz", "megahertz"}}},
        {"GHz", {{"gigahertz", "gigahertz"}, {"gigahercio", "gigahercios"}, {"gigahertz", "gigahertz"}}},
    };
    UnitTable table;
    for (const UnitRow& row : rows) {
        // A key that is an ordinary word of the language has no words there.
        const UnitInfo& words = row.words[static_cast<int>(language)];
        if (!words.singular.empty()) table.emplace(row.key, words);
    }
    return table;
}

std::optional<std::string> read_measure(const UnitTable& units, std::string_view span, const MeasureStyle& style) {
    const std::string_view trimmed = trim(span);
    // A measure's number holds a digit.
    if (trimmed.find_first_of("0123456789") == std::string_view::npos) return std::nullopt;
    return first_unit_reading(units, trimmed, [&](std::string_view measure, std::string_view key, const auto& unit) {
        return withUnit(measure.substr(0, measure.size() - key.size()), unit, style);
    });
}

}  // namespace verbalith::tn
