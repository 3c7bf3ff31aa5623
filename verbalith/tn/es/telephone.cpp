#include "verbalith/tn/es/telephone.hpp"

#include "verbalith/tn/es/number_words.hpp"

namespace verbalith::tn::es::telephone {

std::optional<std::string> parse(std::string_view span) {
    return read_phone_groups(span, digit_words(), "mas ");
}

}  // namespace verbalith::tn::es::telephone
