#include "verbalith/tn/zh/decimal.hpp"

#include "verbalith/core/text.hpp"
#include "verbalith/tn/shared/number_taggers.hpp"
#include "verbalith/tn/zh/number_words.hpp"

namespace verbalith::tn::zh::decimal {

const std::vector<std::string_view>& scale_words() {
    static const std::vector<std::string_view> words = {"yi", "wan"};
    return words;
}

std::optional<std::string> parse(std::string_view span) {
    // The scale words hold no ".", so a span without one has no decimal point; with
    // one, the shared reading splits at the first ".", never at a ",".
    if (trim(span).find('.') == std::string_view::npos) return std::nullopt;
    static const DecimalStyle style{&scale_words(), &number_to_words, digit_words(), " dian ", "fu "};
    return parse_decimal(span, style);
}

std::optional<std::string> parse_dotted_groups(std::string_view span) {
    return tn::parse_dotted_groups(span, &number_to_words, " dian ");
}

}  // namespace verbalith::tn::zh::decimal
