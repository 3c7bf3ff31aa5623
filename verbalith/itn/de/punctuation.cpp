#include "verbalith/itn/de/punctuation.hpp"

namespace verbalith::itn::de::punctuation {

const SpokenTable& PUNCTUATION() {
    static const SpokenTable table = {
        {"fragezeichen", "?"}, {"ausrufezeichen", "!"}, {"doppelpunkt", ":"},
        {"semikolon", ";"},    {"punkt", "."},          {"komma", ","},
        {"bindestrich", "-"},  {"gedankenstrich", "\xE2\x80\x94"}, {"anf\xC3\xBChrungszeichen", "\""},
    };
    return table;
}

std::optional<std::string> parse(std::string_view span) {
    return whole_span_lookup(span, PUNCTUATION());
}

}  // namespace verbalith::itn::de::punctuation
