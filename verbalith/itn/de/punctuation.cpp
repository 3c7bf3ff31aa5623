#include "verbalith/itn/de/punctuation.hpp"

#include <algorithm>

#include "verbalith/core/text.hpp"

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
    // Every name is one word: a window of several needs no lower-cased copy.
    if (trim(span).find(' ') != std::string_view::npos) return std::nullopt;
    return whole_span_lookup(span, PUNCTUATION());
}

bool is_noun_after(std::string_view previous, std::string_view word) {
    static constexpr std::string_view determiners[] = {
        "der",     "die",    "das",     "den",     "dem",      "des",     "ein",     "eine",    "einen",
        "einem",   "einer",  "eines",   "kein",    "keine",    "keinen",  "keinem",  "keiner",  "dieser",
        "diese",   "diesen", "diesem",  "dieses",  "jeder",    "jede",    "jeden",   "jedem",   "jedes",
        "mein",    "meinen", "meinem",  "dein",    "deinen",   "sein",    "seinen",  "seinem",  "ihr",
        "ihren",   "ihrem",  "unser",   "unseren", "welcher",  "welchen", "welchem", "zum",     "im",
        "am",      "vom",    "beim",    "um",      "erste",    "ersten",  "letzte",  "letzten", "n\xC3\xA4" "chste",
        "n\xC3\xA4" "chsten", "gewissen", "kleinen", "kleiner", "wichtiger", "wichtigen", "springende", "springenden",
        // "in Anführungszeichen setzen", "mit Komma trennen", "durch Komma getrennt", "das schließende Anführungszeichen"
        "in", "mit", "ohne", "von", "durch", "doppelte", "doppelten", "einfache", "einfachen", "fehlende", "fehlendes",
        "fehlenden", "schlie\xC3\x9F" "ende", "schlie\xC3\x9F" "endes", "schlie\xC3\x9F" "enden", "\xC3\xB6" "ffnende",
        "\xC3\xB6" "ffnendes", "\xC3\xB6" "ffnenden", "geschlossene", "geschlossenen"};
    if (itn::is_noun_after(PUNCTUATION(), determiners, previous, word)) return true;
    // "einen festen Punkt", "der tote Punkt", "ein dicker Strich": an adjective with its
    // ending is attributive, so the name after it is its noun.
    static constexpr std::string_view adjectiveStems[] = {
        "fest", "tot", "blind", "wund", "heikl", "strittig", "zentral", "entscheidend", "kritisch", "schwach",
        "wichtig", "klein", "gro\xC3\x9F", "einzig", "neu", "weiter", "ander", "gemeinsam", "rot", "schwarz",
        "dick", "gr\xC3\xBCn", "letzt", "erst", "h\xC3\xB6" "chst", "tiefst", "sp\xC3\xA4ter", "fr\xC3\xBCher"};
    static constexpr std::string_view endings[] = {"e", "en", "er", "es", "em"};
    const bool attributive = std::any_of(std::begin(endings), std::end(endings), [previous](std::string_view ending) {
        if (!previous.ends_with(ending)) return false;
        const std::string_view stem = previous.substr(0, previous.size() - ending.size());
        return std::find(std::begin(adjectiveStems), std::end(adjectiveStems), stem) != std::end(adjectiveStems);
    });
    return attributive && std::any_of(PUNCTUATION().begin(), PUNCTUATION().end(), [word](const auto& entry) { return entry.first == word; });
}

bool is_noun_after_attribute(std::string_view determiner, std::string_view attribute, std::string_view word) {
    // A capital opens a noun ("den Wert Punkt"), and the mark's name after a noun is the mark.
    if (attribute.size() < 5 || (attribute.front() >= 'A' && attribute.front() <= 'Z') || attribute.starts_with("\xC3\x84") ||
        attribute.starts_with("\xC3\x96") || attribute.starts_with("\xC3\x9C")) {
        return false;
    }
    static constexpr std::string_view endings[] = {"e", "en", "em", "er", "es"};
    if (std::none_of(std::begin(endings), std::end(endings), [attribute](std::string_view e) { return attribute.ends_with(e); })) return false;
    return is_noun_after(determiner, word);
}

std::span<const std::string_view> everyday_words() {
    return {};
}

std::span<const std::string_view> set_phrase_joiners() {
    static constexpr std::string_view words[] = {"f\xC3\xBCr", "um"};
    return words;
}

}  // namespace verbalith::itn::de::punctuation
