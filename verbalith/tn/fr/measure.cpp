#include "verbalith/tn/fr/measure.hpp"

#include "verbalith/tn/fr/number_words.hpp"

namespace verbalith::tn::fr::measure {

namespace {

std::string whole(bool negative, std::int64_t magnitude) {
    return (negative ? "moins " : "") + number_to_words(magnitude);
}

}  // namespace

const UnitTable& UNITS() {
    static const UnitTable units = {
        {"mm", {"millimetre", "millimetres"}},
        {"cm", {"centimetre", "centimetres"}},
        {"m", {"metre", "metres"}},
        {"km", {"kilometre", "kilometres"}},
        {"in", {"pouce", "pouces"}},
        {"ft", {"pied", "pieds"}},
        {"mi", {"mile", "miles"}},
        {"mg", {"milligramme", "milligrammes"}},
        {"g", {"gramme", "grammes"}},
        {"kg", {"kilogramme", "kilogrammes"}},
        {"lb", {"livre", "livres"}},
        {"oz", {"once", "onces"}},
        {"t", {"tonne", "tonnes"}},
        {"ml", {"millilitre", "millilitres"}},
        {"l", {"litre", "litres"}},
        {"L", {"litre", "litres"}},
        {"km/h", {"kilometre par heure", "kilometres par heure"}},
        {"mph", {"mile par heure", "miles par heure"}},
        {"m/s", {"metre par seconde", "metres par seconde"}},
        {"s", {"seconde", "secondes"}},
        {"sec", {"seconde", "secondes"}},
        {"min", {"minute", "minutes"}},
        {"h", {"heure", "heures"}},
        {"hr", {"heure", "heures"}},
        {"\xC2\xB0" "C", {"degre celsius", "degres celsius"}},
        {"\xC2\xB0" "F", {"degre fahrenheit", "degres fahrenheit"}},
        {"KB", {"kilooctet", "kilooctets"}},
        {"MB", {"megaoctet", "megaoctets"}},
        {"GB", {"gigaoctet", "gigaoctets"}},
        {"TB", {"teraoctet", "teraoctets"}},
        {"%", {"pour cent", "pour cent"}},
        {"Hz", {"hertz", "hertz"}},
        {"kHz", {"kilohertz", "kilohertz"}},
        {"MHz", {"megahertz", "megahertz"}},
        {"GHz", {"gigahertz", "gigahertz"}},
    };
    return units;
}

std::optional<std::string> parse(std::string_view span) {
    static const MeasureStyle style{&number_to_words, &whole, digit_words(), " virgule ", "moins "};
    return read_measure(UNITS(), span, style);
}

}  // namespace verbalith::tn::fr::measure
