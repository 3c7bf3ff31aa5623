#include "verbalith/tn/es/measure.hpp"

#include "verbalith/tn/es/number_words.hpp"

namespace verbalith::tn::es::measure {

namespace {

std::string whole(bool negative, std::int64_t magnitude) {
    return apocope_uno((negative ? "menos " : "") + number_to_words(magnitude));
}

}  // namespace

const UnitTable& UNITS() {
    static const UnitTable units = {
        {"mm", {"milimetro", "milimetros"}},
        {"cm", {"centimetro", "centimetros"}},
        {"m", {"metro", "metros"}},
        {"km", {"kilometro", "kilometros"}},
        {"in", {"pulgada", "pulgadas"}},
        {"ft", {"pie", "pies"}},
        {"mi", {"milla", "millas"}},
        {"mg", {"miligramo", "miligramos"}},
        {"g", {"gramo", "gramos"}},
        {"kg", {"kilogramo", "kilogramos"}},
        {"lb", {"libra", "libras"}},
        {"oz", {"onza", "onzas"}},
        {"t", {"tonelada", "toneladas"}},
        {"ml", {"mililitro", "mililitros"}},
        {"l", {"litro", "litros"}},
        {"L", {"litro", "litros"}},
        {"km/h", {"kilometro por hora", "kilometros por hora"}},
        {"mph", {"milla por hora", "millas por hora"}},
        {"m/s", {"metro por segundo", "metros por segundo"}},
        {"s", {"segundo", "segundos"}},
        {"sec", {"segundo", "segundos"}},
        {"min", {"minuto", "minutos"}},
        {"h", {"hora", "horas"}},
        {"hr", {"hora", "horas"}},
        {"\xC2\xB0" "C", {"grado celsius", "grados celsius"}},
        {"\xC2\xB0" "F", {"grado fahrenheit", "grados fahrenheit"}},
        {"KB", {"kilobyte", "kilobytes"}},
        {"MB", {"megabyte", "megabytes"}},
        {"GB", {"gigabyte", "gigabytes"}},
        {"TB", {"terabyte", "terabytes"}},
        {"%", {"por ciento", "por ciento"}},
        {"Hz", {"hercio", "hercios"}},
        {"kHz", {"kilohercio", "kilohercios"}},
        {"MHz", {"megahercio", "megahercios"}},
        {"GHz", {"gigahercio", "gigahercios"}},
    };
    return units;
}

std::optional<std::string> parse(std::string_view span) {
    static const MeasureStyle style{&number_to_words, &whole, digit_words(), " coma ", "menos "};
    return read_measure(UNITS(), span, style);
}

}  // namespace verbalith::tn::es::measure
