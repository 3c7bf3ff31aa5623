#include "verbalith/tn/de/cardinal.hpp"

#include "verbalith/tn/de/number_words.hpp"
#include "verbalith/tn/shared/number_taggers.hpp"

namespace verbalith::tn::de::cardinal {

std::optional<std::string> parse(std::string_view span) {
    static constexpr CardinalStyle style{"", &number_to_words, "minus ", true};
    return parse_cardinal(span, style);
}

}  // namespace verbalith::tn::de::cardinal
