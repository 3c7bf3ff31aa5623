#include "verbalith/itn/es/punctuation.hpp"

#include <algorithm>
#include <utility>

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

bool is_noun_after(std::string_view previous, std::string_view word) {
    static constexpr std::string_view determiners[] = {
        "el",    "la",    "los",    "las",    "un",     "una",    "unos",   "unas",  "este",  "esta",
        "estos", "estas", "ese",    "esa",    "esos",   "esas",   "aquel",  "mi",    "mis",   "tu",
        "tus",   "su",    "sus",    "nuestro", "nuestra", "cada", "ning\xC3\xBAn", "alg\xC3\xBAn", "otro", "otra",
        "cierto", "cierta", "mismo", "misma", "primer", "\xC3\xBAltimo", "buen", "del", "al", "en",
        "qu\xC3\xA9"};  // "hasta qué punto"
    if (itn::is_noun_after(PUNCTUATION(), determiners, previous, word)) return true;
    // "separador de coma", "separados por coma"; "punto" may open "punto y coma", which
    // the preposition takes whole ("separados por punto y coma").
    static constexpr std::string_view prepositions[] = {"de", "por"};
    return word != "punto" && itn::is_noun_after(PUNCTUATION(), prepositions, previous, word);
}

bool is_noun_before(std::string_view word, std::string_view next) {
    // "coma flotante", "punto de montaje", "a punto de", "guión de cine": the noun of a compound.
    static constexpr std::pair<std::string_view, std::string_view> compounds[] = {
        {"coma", "flotante"}, {"coma", "fija"},    {"coma", "decimal"}, {"punto", "de"},
        {"punto", "flotante"}, {"punto", "fijo"}, {"punto", "decimal"}, {"gui\xC3\xB3n", "de"},
    };
    return std::find(std::begin(compounds), std::end(compounds), std::pair{word, next}) != std::end(compounds);
}

std::span<const std::string_view> everyday_words() {
    return {};
}

}  // namespace verbalith::itn::es::punctuation
