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
    return itn::is_noun_after(PUNCTUATION(), determiners, previous, word);
}

std::span<const std::string_view> everyday_words() {
    return {};
}

}  // namespace verbalith::itn::de::punctuation
