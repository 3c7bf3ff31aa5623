#include "verbalith/tn/zh/cardinal.hpp"

#include "verbalith/tn/shared/cjk_digits.hpp"
#include "verbalith/tn/shared/number_taggers.hpp"
#include "verbalith/tn/zh/number_words.hpp"

namespace verbalith::tn::zh::cardinal {

std::optional<std::string> parse(std::string_view span) {
    static constexpr CardinalStyle style{",.", &number_to_words, "fu "};
    return parse_cardinal(span, style);
}

std::optional<std::string> parse_in_sentence(std::string_view span) {
    if (span.find('-') != std::string_view::npos)
        if (std::optional<std::string> years = read_year_range(span, &number_to_words)) return years;
    std::optional<std::string> said = is_zero_led_digits(span) ? spell_digits(span) : parse(span);
    if (said && !groups_by_thousands(span)) said.reset();
    return said;
}

}  // namespace verbalith::tn::zh::cardinal
