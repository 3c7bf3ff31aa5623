#include "verbalith/tn/de/measure.hpp"

#include "verbalith/tn/de/number_words.hpp"

namespace verbalith::tn::de::measure {

namespace {

std::string whole(bool negative, std::int64_t magnitude) {
    return (negative ? "minus " : "") + (magnitude == 1 ? std::string("ein") : number_to_words(magnitude));
}

// "eine Stunde"; from two on the number does not agree ("einundzwanzig Minuten").
std::string feminineWhole(bool negative, std::int64_t magnitude) {
    return magnitude == 1 ? (negative ? "minus eine" : "eine") : whole(negative, magnitude);
}

}  // namespace

const UnitTable& UNITS() {
    static const UnitTable units = unit_table(UnitLanguage::german);
    return units;
}

std::optional<std::string> parse(std::string_view span) {
    static const MeasureStyle style{&number_to_words, &whole, &feminineWhole, digit_words(), " komma ", "", "minus "};
    return read_measure(UNITS(), span, style);
}

}  // namespace verbalith::tn::de::measure
