#include "verbalith/tn/de/measure.hpp"

#include "verbalith/tn/de/number_words.hpp"

namespace verbalith::tn::de::measure {

namespace {

std::string whole(bool negative, std::int64_t magnitude) {
    return (negative ? "minus " : "") + (magnitude == 1 ? std::string("ein") : number_to_words(magnitude));
}

}  // namespace

const UnitTable& UNITS() {
    static const UnitTable units = {
        {"mm", {"millimeter", "millimeter"}},
        {"cm", {"zentimeter", "zentimeter"}},
        {"m", {"meter", "meter"}},
        {"km", {"kilometer", "kilometer"}},
        {"in", {"zoll", "zoll"}},
        {"ft", {"fuss", "fuss"}},
        {"mi", {"meile", "meilen"}},
        {"mg", {"milligramm", "milligramm"}},
        {"g", {"gramm", "gramm"}},
        {"kg", {"kilogramm", "kilogramm"}},
        {"lb", {"pfund", "pfund"}},
        {"oz", {"unze", "unzen"}},
        {"t", {"tonne", "tonnen"}},
        {"ml", {"milliliter", "milliliter"}},
        {"l", {"liter", "liter"}},
        {"L", {"liter", "liter"}},
        {"km/h", {"kilometer pro stunde", "kilometer pro stunde"}},
        {"mph", {"meile pro stunde", "meilen pro stunde"}},
        {"m/s", {"meter pro sekunde", "meter pro sekunde"}},
        {"s", {"sekunde", "sekunden"}},
        {"sec", {"sekunde", "sekunden"}},
        {"min", {"minute", "minuten"}},
        {"h", {"stunde", "stunden"}},
        {"hr", {"stunde", "stunden"}},
        {"\xC2\xB0" "C", {"grad celsius", "grad celsius"}},
        {"\xC2\xB0" "F", {"grad fahrenheit", "grad fahrenheit"}},
        {"KB", {"kilobyte", "kilobyte"}},
        {"MB", {"megabyte", "megabyte"}},
        {"GB", {"gigabyte", "gigabyte"}},
        {"TB", {"terabyte", "terabyte"}},
        {"%", {"prozent", "prozent"}},
        {"Hz", {"hertz", "hertz"}},
        {"kHz", {"kilohertz", "kilohertz"}},
        {"MHz", {"megahertz", "megahertz"}},
        {"GHz", {"gigahertz", "gigahertz"}},
    };
    return units;
}

std::optional<std::string> parse(std::string_view span) {
    static const MeasureStyle style{&number_to_words, &whole, digit_words(), " komma ", "minus "};
    return read_measure(UNITS(), span, style);
}

}  // namespace verbalith::tn::de::measure
