#include "verbalith/tn/es/cardinal.hpp"

#include "verbalith/tn/es/number_words.hpp"
#include "verbalith/tn/shared/number_taggers.hpp"

namespace verbalith::tn::es::cardinal {

std::optional<std::string> parse(std::string_view span) {
    static constexpr CardinalStyle style{"", &number_to_words, "menos ", true};
    return parse_cardinal(span, style);
}

}  // namespace verbalith::tn::es::cardinal
