#include "verbalith/itn/de/punctuation.hpp"

#include <algorithm>

#include "verbalith/core/text.hpp"
#include "verbalith/itn/de/ordinal.hpp"
#include "verbalith/itn/shared/number_runs.hpp"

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

namespace {

// An ordinal's word in any of its endings: below ten by its stem ("dritte", "fuenften"),
// from ten on as the ordinal reader reads it ("zwanzigste").
bool isRank(std::string_view word) {
    static constexpr std::string_view stems[] = {"erst", "zweit", "dritt", "viert", "f\xC3\xBCnft", "fuenft", "sechst",
                                                 "siebt", "siebent", "acht", "neunt"};
    for (const std::string_view ending : {"e", "en", "er", "es", "em"}) {
        if (word.size() <= ending.size() || !word.ends_with(ending)) continue;
        const std::string_view stem = word.substr(0, word.size() - ending.size());
        if (std::find(std::begin(stems), std::end(stems), stem) != std::end(stems)) return true;
    }
    // "n'ten", whose apostrophe parts the ending from its letter: the rank of a letter
    // that stands for a number.
    static constexpr std::string_view rankEndings[] = {"te", "ten", "ter", "tes", "tem"};
    if (std::find(std::begin(rankEndings), std::end(rankEndings), word) != std::end(rankEndings)) return true;
    return (word.ends_with("te") || word.ends_with("ter")) && ordinal::parse(word).has_value();
}

// "subsolarem", "kursivem", "maximalem": a word made an adjective by its suffix, in the
// ending "-em" that no noun takes ("Problem", "System" have no such suffix before it).
bool adjectiveInDative(std::string_view word) {
    static constexpr std::string_view suffixes[] = {"isch", "lich", "ig", "bar", "sam", "haft", "los", "iv", "ar",
                                                    "\xC3\xA4r", "al", "ell", "ent", "ant", "\xC3\xB6s", "os"};
    if (!word.ends_with("em")) return false;
    const std::string_view stem = word.substr(0, word.size() - 2);
    return stem.size() >= 5 && std::any_of(std::begin(suffixes), std::end(suffixes), [stem](std::string_view s) { return stem.ends_with(s); });
}

}  // namespace

bool is_noun_after(std::string_view previous, std::string_view word) {
    static constexpr std::string_view determiners[] = {
        "der",     "die",    "das",     "den",     "dem",      "des",     "ein",     "eine",    "einen",
        "einem",   "einer",  "eines",   "kein",    "keine",    "keinen",  "keinem",  "keiner",  "dieser",
        "diese",   "diesen", "diesem",  "dieses",  "jeder",    "jede",    "jeden",   "jedem",   "jedes",
        "mein",    "meinen", "meinem",  "dein",    "deinen",   "sein",    "seinen",  "seinem",  "ihr",
        "ihren",   "ihrem",  "unser",   "unseren", "welcher",  "welchen", "welchem", "zum",     "im",
        "am",      "vom",    "beim",    "um",      "erste",    "ersten",  "letzte",  "letzten", "n\xC3\xA4" "chste",
        "n\xC3\xA4" "chsten", "gewissen", "kleinen", "kleiner", "wichtiger", "wichtigen", "springende", "springenden",
        // "in Anführungszeichen setzen", "mit Komma trennen", "durch Komma getrennt", "als Punkt angegeben",
        // "das schließende Anführungszeichen"
        "in", "mit", "ohne", "von", "durch", "als", "statt", "anstatt",
        // "von Punkt A bis Punkt", "Abstand für Punkt": a preposition wants the noun after it; not
        // those that are also a verb's particle at the clause's end ("mach die Tür zu Punkt")
        "bis", "f\xC3\xBCr", "zwischen", "neben", "hinter", "gegen\xC3\xBC" "ber",
        "doppelte", "doppelten", "einfache", "einfachen", "fehlende", "fehlendes",
        "fehlenden", "schlie\xC3\x9F" "ende", "schlie\xC3\x9F" "endes", "schlie\xC3\x9F" "enden", "\xC3\xB6" "ffnende",
        "\xC3\xB6" "ffnendes", "\xC3\xB6" "ffnenden", "geschlossene", "geschlossenen"};
    if (itn::is_noun_after(PUNCTUATION(), determiners, previous, word)) return true;
    // "fuenfte Punkt", "der zwanzigste Punkt": a rank counts the name, a noun.
    if (isRank(previous) && std::any_of(PUNCTUATION().begin(), PUNCTUATION().end(), [word](const auto& entry) { return entry.first == word; }))
        return true;
    // "auf %.2f Punkt ändern": after a printf conversion of a number, which counts it,
    // the type size ("%s Punkt" may end a sentence).
    if (word == "punkt" && is_number_conversion(previous)) return true;
    // "einen festen Punkt", "der tote Punkt", "ein dicker Strich": an adjective with its
    // ending is attributive, so the name after it is its noun.
    static constexpr std::string_view adjectiveStems[] = {
        "fest", "tot", "blind", "wund", "heikl", "strittig", "zentral", "entscheidend", "kritisch", "schwach",
        "wichtig", "klein", "gro\xC3\x9F", "einzig", "neu", "weiter", "ander", "gemeinsam", "rot", "schwarz",
        "dick", "doppelt", "einfach", "gr\xC3\xBCn", "letzt", "erst", "h\xC3\xB6" "chst", "tiefst", "sp\xC3\xA4ter", "fr\xC3\xBCher",
        "link", "recht", "ober", "unter", "mittler", "vorder", "hinter", "inner", "\xC3\xA4u\xC3\x9F" "er"};
    static constexpr std::string_view endings[] = {"e", "en", "er", "es", "em"};
    const bool attributive = std::any_of(std::begin(endings), std::end(endings), [previous](std::string_view ending) {
        if (!previous.ends_with(ending)) return false;
        const std::string_view stem = previous.substr(0, previous.size() - ending.size());
        return std::find(std::begin(adjectiveStems), std::end(adjectiveStems), stem) != std::end(adjectiveStems);
    });
    return (attributive || adjectiveInDative(previous)) &&
           std::any_of(PUNCTUATION().begin(), PUNCTUATION().end(), [word](const auto& entry) { return entry.first == word; });
}

namespace {

constexpr std::string_view inflections[] = {"e", "en", "em", "er", "es"};

bool inflected(std::string_view word) {
    return std::any_of(std::begin(inflections), std::end(inflections), [word](std::string_view e) { return word.ends_with(e); });
}

// A capital opens a noun ("den Wert Punkt"), and the mark's name after a noun is the mark.
bool lowerCaseWord(std::string_view word) {
    return !word.empty() && !(word.front() >= 'A' && word.front() <= 'Z') && !word.starts_with("\xC3\x84") &&
           !word.starts_with("\xC3\x96") && !word.starts_with("\xC3\x9C");
}

}  // namespace

bool is_noun_after_attribute(std::string_view determiner, std::span<const std::string_view> attribute, std::string_view word) {
    const std::string_view last = attribute.back();
    if (last.size() < 5 || !lowerCaseWord(last) || !inflected(last)) return false;
    // The words before it are adverbs that qualify it ("deutlich", "zuletzt", "am
    // weitesten"): "das ist alles Punkt" and "einen älteren Bruder Komma" hold none.
    static constexpr std::string_view adverbs[] = {
        "sehr",  "ganz",   "zu",     "so",      "besonders", "deutlich", "gut",     "weit",    "leicht",
        "stark", "klar",   "kaum",   "fast",    "noch",      "bereits",  "zuletzt", "zuerst",  "global",
        "lokal", "genau",  "etwas",  "ziemlich", "recht",    "m\xC3\xB6glichst", "eindeutig", "exakt", "frei",
        "automatisch", "manuell", "zuvor", "vorher", "sp\xC3\xA4ter", "neu", "optisch", "gerade", "immer", "am"};
    for (std::size_t j = 0; j + 1 < attribute.size(); ++j) {
        const std::string_view w = attribute[j];
        const bool superlative = j > 0 && attribute[j - 1] == "am" && w.ends_with("sten");
        if (!superlative && std::find(std::begin(adverbs), std::end(adverbs), w) == std::end(adverbs)) return false;
    }
    return is_noun_after(determiner, word);
}

void keep_placed_names(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    static constexpr std::string_view places[] = {"links", "rechts", "oben", "unten"};
    const auto inRun = [&runs](std::size_t k) {
        return in_any_run(runs, k);
    };
    // The place first: few words are one, and it needs no lower-cased copy.
    for (std::size_t k = 1; k < pretokens.size(); ++k) {
        if (pretokens[k].prefix.empty() || std::find(std::begin(places), std::end(places), pretokens[k].text) == std::end(places)) continue;
        const std::string_view name = pretokens[k - 1].text;
        if (inRun(k - 1) || inRun(k) || std::none_of(PUNCTUATION().begin(), PUNCTUATION().end(), [name](const auto& entry) {
                return equalsIgnoringAsciiCase(name, entry.first);
            })) {
            continue;
        }
        claim_run(runs, k - 1, k + 1);
    }
}

namespace {

// "Beweglicher", "Markierter", "Gespiegeltes", "Drehender": an adjective or participle by
// its suffix, in an ending that makes it attributive. Lower-cased.
bool inflectedAdjective(std::string_view word) {
    static constexpr std::string_view suffixes[] = {"ig", "lich", "isch", "bar", "sam", "haft", "los", "iv", "al", "ell", "end", "iert"};
    // Not "-e": the plural of a noun in such a suffix ("Signale", "Archive", "Könige").
    for (const std::string_view ending : {"er", "es"}) {
        if (!word.ends_with(ending)) continue;
        const std::string_view stem = word.substr(0, word.size() - ending.size());
        if (stem.size() < 5) continue;
        if (std::any_of(std::begin(suffixes), std::end(suffixes), [stem](std::string_view s) { return stem.ends_with(s); })) return true;
        // a past participle: "gewählt", "gespiegelt", "gezogen"
        if (stem.starts_with("ge") && (stem.ends_with('t') || stem.ends_with("en"))) return true;
    }
    return false;
}

}  // namespace

void keep_titled_names(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    const auto inRun = [&runs](std::size_t k) {
        return in_any_run(runs, k);
    };
    for (std::size_t k = 1; k < pretokens.size(); ++k) {
        const std::string_view adjective = pretokens[k - 1].text;
        if (pretokens[k].prefix.empty() || lowerCaseWord(adjective) || adjective.size() < 6) continue;
        // Only the first word of a title or sentence: elsewhere a capital opens a noun.
        if (k >= 2 && pretokens[k - 2].text != "." && pretokens[k - 2].text != ":" && pretokens[k - 2].text != "!" &&
            pretokens[k - 2].text != "?") {
            continue;
        }
        const std::string_view name = pretokens[k].text;
        if (std::none_of(PUNCTUATION().begin(), PUNCTUATION().end(),
                         [name](const auto& entry) { return entry.first.size() == name.size() && equalsIgnoringAsciiCase(name, entry.first); }) ||
            inRun(k - 1) || inRun(k) || !inflectedAdjective(lowercase(adjective))) {
            continue;
        }
        claim_run(runs, k - 1, k + 1);
    }
}

std::span<const std::string_view> conjunctions() {
    static constexpr std::string_view words[] = {"und", "oder", "sowie", "&", "wie", "beziehungsweise"};
    return words;
}

std::span<const std::string_view> everyday_words() {
    return {};
}

std::span<const std::string_view> set_phrase_joiners() {
    static constexpr std::string_view words[] = {"f\xC3\xBCr", "um", "zu"};
    return words;
}

}  // namespace verbalith::itn::de::punctuation
