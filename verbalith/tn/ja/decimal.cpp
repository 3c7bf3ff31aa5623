#include "verbalith/tn/ja/decimal.hpp"

#include "verbalith/core/integer_text.hpp"
#include "verbalith/tn/ja/number_words.hpp"
#include "verbalith/tn/shared/number_taggers.hpp"

namespace verbalith::tn::ja::decimal {

const std::vector<std::string_view>& scale_words() {
    static const std::vector<std::string_view> words = {"oku", "man"};
    return words;
}

std::optional<std::string> parse(std::string_view span) {
    // The scale words hold no digits or separators, so the integer part's digits are
    // those before the first separator: check their magnitude before reading.
    const std::size_t point = span.find('.') != std::string_view::npos ? span.find('.') : span.find(',');
    if (point == std::string_view::npos) return std::nullopt;
    const std::optional<UInt128> integer = parseUnsigned128(digits_only(span.substr(0, point)));
    if (integer && *integer >= READABLE_LIMIT) return std::nullopt;
    static const DecimalStyle style{&scale_words(), &number_to_words, digit_words(), " ten ", "mainasu "};
    return parse_decimal(span, style);
}

std::optional<std::string> parse_in_sentence(std::string_view span) {
    if (span.find('.') == std::string_view::npos) return std::nullopt;
    return parse(span);
}

std::optional<std::string> parse_dotted_groups(std::string_view span) {
    return tn::parse_dotted_groups(span, &number_to_words, " ten ");
}

}  // namespace verbalith::tn::ja::decimal
