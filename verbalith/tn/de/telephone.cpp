#include "verbalith/tn/de/telephone.hpp"

#include "verbalith/tn/de/number_words.hpp"
#include "verbalith/tn/shared/european_number.hpp"
#include "verbalith/tn/shared/number_taggers.hpp"

namespace verbalith::tn::de::telephone {

std::string spell_digit_group(std::string_view group) {
    return spell_digits_with(group, digit_words());
}

std::optional<std::string> parse(std::string_view span) {
    if (is_grouped_number(span, true) || is_year_range(span)) return std::nullopt;
    std::optional<std::string> spoken = read_phone_groups(span, digit_words());
    // Asked only of a reading: nearly no window is one.
    if (spoken && holds_year_first_date(span)) return std::nullopt;
    return spoken;
}

}  // namespace verbalith::tn::de::telephone
