#include "verbalith/tn/es/decimal.hpp"

#include "verbalith/tn/es/number_words.hpp"
#include "verbalith/tn/shared/number_taggers.hpp"

namespace verbalith::tn::es::decimal {

namespace {

const std::vector<std::string_view> scaleWords = {"billones", "billon", "mil millones", "millones", "millon", "mil"};

}  // namespace

const std::vector<std::string_view>& scale_words() {
    return scaleWords;
}

std::optional<std::string> parse(std::string_view span) {
    static const DecimalStyle style{&scaleWords, &number_to_words, digit_words(), " coma ", "menos ", true};
    return parse_decimal(span, style);
}

}  // namespace verbalith::tn::es::decimal
