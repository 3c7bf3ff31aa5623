#include "verbalith/tn/hi/telephone.hpp"

#include "verbalith/core/text.hpp"
#include "verbalith/tn/hi/number_words.hpp"
#include "verbalith/tn/shared/telephone_groups.hpp"

namespace verbalith::tn::hi::telephone {

std::optional<std::string> parse(std::string_view span) {
    const std::string_view trimmed = trim(span);
    if (trimmed.empty()) return std::nullopt;
    return read_phone_groups(trimmed, digit_words());
}

}  // namespace verbalith::tn::hi::telephone
