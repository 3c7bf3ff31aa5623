#include "verbalith/tn/de/decimal.hpp"

#include "verbalith/tn/de/number_words.hpp"
#include "verbalith/tn/shared/number_taggers.hpp"

namespace verbalith::tn::de::decimal {

namespace {

const std::vector<std::string_view> scaleWords = {"billiarden", "billiarde", "billionen", "billion", "milliarden",
                                                  "milliarde",  "millionen", "million",   "tausend"};

}  // namespace

const std::vector<std::string_view>& scale_words() {
    return scaleWords;
}

std::optional<std::string> parse(std::string_view span) {
    static const DecimalStyle style{&scaleWords, &number_to_words, digit_words(), " komma ", "minus ", true, true};
    return parse_decimal(span, style);
}

}  // namespace verbalith::tn::de::decimal
