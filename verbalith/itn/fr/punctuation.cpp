#include "verbalith/itn/fr/punctuation.hpp"

#include <algorithm>
#include <utility>

namespace verbalith::itn::fr::punctuation {

const SpokenTable& PUNCTUATION() {
    // The apostrophe is the ASCII one: a typographic apostrophe is no match.
    static const SpokenTable table = {
        {"point d'interrogation", "?"},       {"point dinterrogation", "?"},
        {"point d'exclamation", "!"},         {"point dexclamation", "!"},
        {"guillemet ouvrant", "\xC2\xAB"},    {"guillemet fermant", "\xC2\xBB"},
        {"parenth\xC3\xA8se ouvrante", "("},  {"parenth\xC3\xA8se fermante", ")"},
        {"crochet ouvrant", "["},             {"crochet fermant", "]"},
        {"accolade ouvrante", "{"},           {"accolade fermante", "}"},
        {"deux points", ":"},                 {"point virgule", ";"},
        {"trait d'union", "-"},               {"barre oblique", "/"},
        {"point", "."},                       {"virgule", ","},
        {"tiret", "-"},                       {"arobase", "@"},
        {"di\xC3\xA8se", "#"},                {"pourcent", "%"},
        {"plus", "+"},                        {"\xC3\xA9gal", "="},
        {"ast\xC3\xA9risque", "*"},           {"slash", "/"},
    };
    return table;
}

std::optional<std::string> parse(std::string_view span) {
    return whole_span_lookup(span, PUNCTUATION());
}

bool is_noun_after(std::string_view previous, std::string_view word) {
    static constexpr std::string_view determiners[] = {
        "le",    "la",    "les",    "un",     "une",    "des",    "du",     "au",    "aux",   "ce",
        "cet",   "cette", "ces",    "mon",    "ma",     "mes",    "ton",    "ta",    "tes",   "son",
        "sa",    "ses",   "notre",  "nos",    "votre",  "vos",    "leur",   "leurs", "chaque", "aucun",
        "aucune", "quel", "quelle", "premier", "dernier", "m\xC3\xAAme", "bon", "seul"};
    // "un crochet fermant": the first word of a two-word name, with the determiner, keeps
    // the name a noun.
    static constexpr std::string_view nameOpeners[] = {"crochet", "parenth\xC3\xA8se", "guillemet", "accolade", "barre", "trait"};
    if (std::find(std::begin(nameOpeners), std::end(nameOpeners), word) != std::end(nameOpeners) &&
        std::find(std::begin(determiners), std::end(determiners), previous) != std::end(determiners)) {
        return true;
    }
    return itn::is_noun_after(PUNCTUATION(), determiners, previous, word);
}

bool is_noun_before(std::string_view word, std::string_view next) {
    // "virgule flottante", "point de montage", "point d'entrée": the noun of a compound
    // ("point d'interrogation", a longer name, is still read whole).
    static constexpr std::pair<std::string_view, std::string_view> compounds[] = {
        {"virgule", "flottante"}, {"virgule", "fixe"}, {"point", "de"}, {"point", "d"}, {"point", "fixe"},
    };
    return std::find(std::begin(compounds), std::end(compounds), std::pair{word, next}) != std::end(compounds);
}

std::span<const std::string_view> everyday_words() {
    static constexpr std::string_view words[] = {"plus", "\xC3\xA9gal"};
    return words;
}

}  // namespace verbalith::itn::fr::punctuation
