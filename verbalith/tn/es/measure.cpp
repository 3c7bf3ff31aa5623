#include "verbalith/tn/es/measure.hpp"

#include "verbalith/tn/es/number_words.hpp"

namespace verbalith::tn::es::measure {

namespace {

std::string whole(bool negative, std::int64_t magnitude) {
    return apocope_uno((negative ? "menos " : "") + number_to_words(magnitude));
}

}  // namespace

const UnitTable& UNITS() {
    static const UnitTable units = unit_table(UnitLanguage::spanish);
    return units;
}

std::optional<std::string> parse(std::string_view span) {
    static const MeasureStyle style{&number_to_words, &whole, nullptr, digit_words(), " coma ", " punto ", "menos "};
    return read_measure(UNITS(), span, style);
}

}  // namespace verbalith::tn::es::measure
