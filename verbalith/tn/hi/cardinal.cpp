#include "verbalith/tn/hi/cardinal.hpp"

#include "verbalith/tn/hi/number_words.hpp"
#include "verbalith/tn/shared/number_taggers.hpp"

namespace verbalith::tn::hi::cardinal {

std::optional<std::string> parse(std::string_view span) {
    static constexpr CardinalStyle style{",.", &number_to_words, "rhin "};
    return parse_cardinal(span, style);
}

}  // namespace verbalith::tn::hi::cardinal
