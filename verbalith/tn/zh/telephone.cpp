#include "verbalith/tn/zh/telephone.hpp"

#include "verbalith/core/text.hpp"
#include "verbalith/tn/shared/european_number.hpp"
#include "verbalith/tn/shared/telephone_groups.hpp"
#include "verbalith/tn/zh/number_words.hpp"

namespace verbalith::tn::zh::telephone {

std::optional<std::string> parse(std::string_view span) {
    const std::string_view trimmed = trim(span);
    if (trimmed.empty()) return std::nullopt;
    std::optional<std::string> said = read_phone_groups(trimmed, digit_words(), "jia ");
    // Asked only of a span the groups read: every window of a sentence comes here.
    if (said && (is_spaced_range(trimmed) || is_year_range(trimmed))) said.reset();
    return said;
}

}  // namespace verbalith::tn::zh::telephone
