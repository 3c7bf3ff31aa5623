#include "verbalith/tn/ja/telephone.hpp"

#include "verbalith/tn/ja/number_words.hpp"
#include "verbalith/tn/shared/telephone_groups.hpp"

namespace verbalith::tn::ja::telephone {

std::optional<std::string> parse(std::string_view span) {
    return read_phone_groups(span, digit_words(), "purasu ");
}

}  // namespace verbalith::tn::ja::telephone
