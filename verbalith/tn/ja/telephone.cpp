#include "verbalith/tn/ja/telephone.hpp"

#include "verbalith/tn/ja/number_words.hpp"
#include "verbalith/tn/shared/european_number.hpp"
#include "verbalith/tn/shared/telephone_groups.hpp"

namespace verbalith::tn::ja::telephone {

std::optional<std::string> parse(std::string_view span) {
    std::optional<std::string> said = read_phone_groups(span, digit_words(), "purasu ");
    // Asked only of a span the groups read: every window of a sentence comes here.
    if (said && (is_spaced_range(span) || is_year_range(span))) said.reset();
    return said;
}

std::vector<std::string> split_phone_groups(std::string_view text) {
    return tn::split_phone_groups(text);
}

std::string spell_digit_group(std::string_view group) {
    return spell_digits(group);
}

}  // namespace verbalith::tn::ja::telephone
