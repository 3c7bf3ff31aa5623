#include "verbalith/tn/ja/cardinal.hpp"

#include "verbalith/core/integer_text.hpp"
#include "verbalith/tn/ja/number_words.hpp"
#include "verbalith/tn/shared/cjk_digits.hpp"
#include "verbalith/tn/shared/number_taggers.hpp"

namespace verbalith::tn::ja::cardinal {

std::optional<std::string> parse(std::string_view span) {
    // Separators are dropped wherever they stand, so the digits alone give the value.
    const std::optional<UInt128> value = parseUnsigned128(digits_only(span));
    if (value && *value >= READABLE_LIMIT) return std::nullopt;
    static constexpr CardinalStyle style{",.", &number_to_words, "mainasu "};
    return parse_cardinal(span, style);
}

std::optional<std::string> parse_in_sentence(std::string_view span) {
    if (span.find('-') != std::string_view::npos)
        if (std::optional<std::string> years = read_year_range(span, &number_to_words)) return years;
    std::optional<std::string> said = is_zero_led_digits(span) ? spell_digits(span) : parse(span);
    if (said && !groups_by_thousands(span)) said.reset();
    return said;
}

}  // namespace verbalith::tn::ja::cardinal
