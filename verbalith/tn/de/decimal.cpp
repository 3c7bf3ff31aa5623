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
    // The shared reading takes "." as a point too; German groups digits with it.
    if (span.find('.') != std::string_view::npos) return std::nullopt;
    static const DecimalStyle style{&scaleWords, &number_to_words, digit_words(), " komma ", "minus "};
    return parse_decimal(span, style);
}

}  // namespace verbalith::tn::de::decimal
