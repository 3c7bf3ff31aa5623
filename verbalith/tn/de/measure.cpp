#include "verbalith/tn/de/measure.hpp"

#include "verbalith/tn/de/number_words.hpp"

namespace verbalith::tn::de::measure {

namespace {

std::string whole(bool negative, std::int64_t magnitude) {
    return (negative ? "minus " : "") + (magnitude == 1 ? std::string("ein") : number_to_words(magnitude));
}

}  // namespace

const UnitTable& UNITS() {
    static const UnitTable units = unit_table(UnitLanguage::german);
    return units;
}

std::optional<std::string> parse(std::string_view span) {
    static const MeasureStyle style{&number_to_words, &whole, digit_words(), " komma ", "", "minus "};
    return read_measure(UNITS(), span, style);
}

}  // namespace verbalith::tn::de::measure
