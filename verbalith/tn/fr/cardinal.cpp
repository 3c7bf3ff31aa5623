#include "verbalith/tn/fr/cardinal.hpp"

#include "verbalith/tn/fr/number_words.hpp"
#include "verbalith/tn/shared/number_taggers.hpp"

namespace verbalith::tn::fr::cardinal {

std::optional<std::string> parse(std::string_view span) {
    static constexpr CardinalStyle style{"", &number_to_words, "moins ", true};
    return parse_cardinal(span, style);
}

}  // namespace verbalith::tn::fr::cardinal
