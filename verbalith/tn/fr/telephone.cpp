#include "verbalith/tn/fr/telephone.hpp"

#include "verbalith/tn/fr/number_words.hpp"
#include "verbalith/tn/shared/european_number.hpp"
#include "verbalith/tn/shared/number_taggers.hpp"

namespace verbalith::tn::fr::telephone {

std::string spell_digit_group(std::string_view group) {
    return spell_digits_with(group, digit_words());
}

std::optional<std::string> parse(std::string_view span) {
    if (is_grouped_number(span, true) || is_year_range(span)) return std::nullopt;
    return read_phone_groups(span, digit_words());
}

}  // namespace verbalith::tn::fr::telephone
