#include "verbalith/tn/fr/measure.hpp"

#include "verbalith/tn/fr/number_words.hpp"

namespace verbalith::tn::fr::measure {

namespace {

std::string whole(bool negative, std::int64_t magnitude) {
    return (negative ? "moins " : "") + number_to_words(magnitude);
}

// "une heure", "vingt et une minutes".
std::string feminineWhole(bool negative, std::int64_t magnitude) {
    return (negative ? "moins " : "") + feminine_number(number_to_words(magnitude));
}

}  // namespace

const UnitTable& UNITS() {
    static const UnitTable units = unit_table(UnitLanguage::french);
    return units;
}

std::optional<std::string> parse(std::string_view span) {
    static const MeasureStyle style{&number_to_words, &whole, &feminineWhole, digit_words(), " virgule ", "", "moins ", "plus "};
    return read_measure(UNITS(), span, style);
}

}  // namespace verbalith::tn::fr::measure
