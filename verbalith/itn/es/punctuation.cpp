#include "verbalith/itn/es/punctuation.hpp"

namespace verbalith::itn::es::punctuation {

const SpokenTable& PUNCTUATION() {
    static const SpokenTable table = {
        {"signo de interrogaci\xC3\xB3n", "?"}, {"signo de exclamaci\xC3\xB3n", "!"}, {"dos puntos", ":"},
        {"punto y coma", ";"}, {"punto", "."}, {"coma", ","}, {"gui\xC3\xB3n", "-"},
    };
    return table;
}

std::optional<std::string> parse(std::string_view span) {
    return whole_span_lookup(span, PUNCTUATION());
}

}  // namespace verbalith::itn::es::punctuation
