#include "verbalith/tn/fr/decimal.hpp"

#include "verbalith/tn/fr/number_words.hpp"
#include "verbalith/tn/shared/number_taggers.hpp"

namespace verbalith::tn::fr::decimal {

namespace {

const std::vector<std::string_view> scaleWords = {"billiard", "billion", "milliard", "milliards", "million", "millions", "mille"};

}  // namespace

const std::vector<std::string_view>& scale_words() {
    return scaleWords;
}

std::optional<std::string> parse(std::string_view span) {
    static const DecimalStyle style{&scaleWords, &number_to_words, digit_words(), " virgule ", "moins ", true, true};
    return parse_decimal(span, style);
}

}  // namespace verbalith::tn::fr::decimal
