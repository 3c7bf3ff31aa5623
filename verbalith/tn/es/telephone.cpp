#include "verbalith/tn/es/telephone.hpp"

#include "verbalith/tn/es/number_words.hpp"
#include "verbalith/tn/shared/european_number.hpp"

namespace verbalith::tn::es::telephone {

std::optional<std::string> parse(std::string_view span) {
    if (is_grouped_number(span, false) || is_year_range(span) || is_spaced_number_range(span)) return std::nullopt;
    return read_phone_groups(span, digit_words(), "mas ");
}

}  // namespace verbalith::tn::es::telephone
