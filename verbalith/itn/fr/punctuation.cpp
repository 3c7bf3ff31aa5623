#include "verbalith/itn/fr/punctuation.hpp"

#include <algorithm>
#include <utility>

#include "verbalith/core/text.hpp"
#include "verbalith/itn/fr/cardinal.hpp"
#include "verbalith/itn/shared/number_runs.hpp"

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

namespace {

// The word after an elision with the typographic apostrophe, which the words keep whole
// ("d’un", "qu’un", "jusqu’au"); the ASCII one parts them.
std::string_view afterElision(std::string_view word) {
    const std::size_t apostrophe = word.rfind("\xE2\x80\x99");
    return apostrophe == std::string_view::npos ? word : word.substr(apostrophe + 3);
}

}  // namespace

bool is_noun_after(std::string_view previous, std::string_view word) {
    static constexpr std::string_view determiners[] = {
        "le",    "la",    "les",    "un",     "une",    "des",    "du",     "au",    "aux",   "ce",
        "cet",   "cette", "ces",    "mon",    "ma",     "mes",    "ton",    "ta",    "tes",   "son",
        "sa",    "ses",   "notre",  "nos",    "votre",  "vos",    "leur",   "leurs", "chaque", "aucun",
        "aucune", "quel", "quelle", "premier", "dernier", "m\xC3\xAAme", "bon", "seul",
        // adjectives that go before their noun ("le petit point", "l'autre virgule"); not
        // "tout", which ends a dictated sentence ("c'est tout point")
        "petit", "petite", "nouveau", "nouvel", "nouvelle", "ancien", "ancienne", "autre", "grand", "grande",
        "meilleur", "meilleure", "prochain", "prochaine", "moindre", "gros", "grosse", "mauvais", "mauvaise",
        // "avec virgule", "par barre oblique", "pas de virgule": a preposition takes the noun
        "avec", "sans", "par", "de", "en", "entre"};
    // "un crochet fermant": the first word of a two-word name, with the determiner, keeps
    // the name a noun.
    static constexpr std::string_view nameOpeners[] = {"crochet", "parenth\xC3\xA8se", "guillemet", "accolade", "barre", "trait"};
    previous = afterElision(previous);
    // "fa dièse", "double dièse": the sharp of a note.
    static constexpr std::string_view sharpened[] = {"do", "r\xC3\xA9", "mi", "fa", "sol", "si", "double", "demi"};
    if (word == "di\xC3\xA8se" && std::find(std::begin(sharpened), std::end(sharpened), previous) != std::end(sharpened)) return true;
    if (std::find(std::begin(nameOpeners), std::end(nameOpeners), word) != std::end(nameOpeners) &&
        std::find(std::begin(determiners), std::end(determiners), previous) != std::end(determiners)) {
        return true;
    }
    // "le troisième point", "une seconde virgule": an ordinal ranks the noun.
    static constexpr std::string_view seconds[] = {"second", "seconde", "seconds", "secondes"};
    if ((previous.ends_with("i\xC3\xA8me") || previous.ends_with("i\xC3\xA8mes") ||
         std::find(std::begin(seconds), std::end(seconds), previous) != std::end(seconds)) &&
        std::any_of(PUNCTUATION().begin(), PUNCTUATION().end(), [word](const auto& entry) {
            return entry.first.starts_with(word) && (entry.first.size() == word.size() || entry.first[word.size()] == ' ');
        })) {
        return true;
    }
    // "%ld point supprimé": a count of points.
    if (word == "point" && is_number_conversion(previous)) return true;
    return itn::is_noun_after(PUNCTUATION(), determiners, previous, word);
}

bool is_noun_before(std::string_view word, std::string_view next) {
    // "virgule flottante", "point de montage", "point d'entrée": the noun of a compound
    // ("point d'interrogation", a longer name, is still read whole).
    // "barre oblique inverse" is the backslash's name.
    static constexpr std::pair<std::string_view, std::string_view> compounds[] = {
        {"virgule", "flottante"}, {"virgule", "fixe"}, {"point", "de"}, {"point", "d"}, {"point", "fixe"},
        {"oblique", "inverse"},
        // "la pipette point blanc", "le meilleur point global": an adjective after the noun
        // ("point final" is the dictated full stop)
        {"point", "blanc"}, {"point", "noir"}, {"point", "gris"}, {"point", "global"}, {"point", "central"},
        {"point", "commun"}, {"point", "faible"}, {"point", "fort"}, {"point", "focal"}, {"point", "culminant"},
    };
    // "d’orgue" with the typographic apostrophe, which the words keep.
    if (next.starts_with("d\xE2\x80\x99")) next = "d";
    // "deux points du plan", "deux points distincts", "deux points pour tracer": points
    // counted, with their complement or a plural adjective; the colon opens a clause
    // ("deux points les fichiers", "deux points il faut").
    if (word == "points") {
        static constexpr std::string_view complements[] = {"du", "de", "d", "pour", "au", "aux", "sur", "en", "est", "sont", "qui",
                                                           "que", "\xC3\xA0", "gagn\xC3\xA9s", "perdus", "marqu\xC3\xA9s"};
        static constexpr std::string_view clauseOpeners[] = {"les", "des", "ces", "mes", "tes", "ses", "nos", "vos", "leurs",
                                                             "ils", "elles", "nous", "vous", "dans", "sous", "puis", "mais",
                                                             "alors", "apr\xC3\xA8s", "avant", "depuis", "plus", "moins", "tous"};
        if (std::find(std::begin(complements), std::end(complements), next) != std::end(complements)) return true;
        const bool plural = next.size() > 3 && (next.ends_with('s') || next.ends_with('x'));
        return plural && std::find(std::begin(clauseOpeners), std::end(clauseOpeners), next) == std::end(clauseOpeners);
    }
    // Asked of most words: the compounds' first words before their table.
    const bool opensCompound = word == "point" || word == "virgule" || word == "oblique";
    if (opensCompound && std::find(std::begin(compounds), std::end(compounds), std::pair{word, next}) != std::end(compounds)) return true;
    // "virgule attendue", "accolade ouvrante superflue": an adjective that agrees with the
    // mark makes its name the noun.
    static constexpr std::string_view adjectives[] = {
        "attendu", "attendue", "attendus", "attendues", "manquant", "manquante", "manquants", "manquantes",
        "superflu", "superflue", "superflus", "superflues", "suppl\xC3\xA9mentaire", "suppl\xC3\xA9mentaires",
        "inattendu", "inattendue", "inattendus", "inattendues", "obligatoire", "obligatoires"};
    if (std::find(std::begin(adjectives), std::end(adjectives), next) == std::end(adjectives)) return false;
    return std::any_of(PUNCTUATION().begin(), PUNCTUATION().end(), [word](const auto& entry) {
        const std::string_view name = entry.first;
        return name == word || (name.ends_with(word) && name.size() > word.size() && name[name.size() - word.size() - 1] == ' ');
    });
}

std::span<const std::string_view> conjunctions() {
    static constexpr std::string_view words[] = {"et", "ou", "&"};
    return words;
}

std::span<const std::string_view> everyday_words() {
    static constexpr std::string_view words[] = {"plus", "\xC3\xA9gal"};
    return words;
}

std::span<const std::string_view> set_phrase_joiners() {
    static constexpr std::string_view words[] = {"par", "\xC3\xA0", "apr\xC3\xA8s"};
    return words;
}

void keep_named_points(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    const auto inRun = [&runs](std::size_t k) {
        return in_any_run(runs, k);
    };
    for (std::size_t k = 1; k < pretokens.size(); ++k) {
        const std::string& word = pretokens[k].text;
        // Only "points" and "Point" are asked more: the length first.
        if (word.size() != 5 && word.size() != 6) continue;
        if (word == "points" && !pretokens[k].prefix.empty() && equalsIgnoringAsciiCase(pretokens[k - 1].text, "deux")) {
            // "les deux points", "entre deux points": a plural determiner counts them.
            static constexpr std::string_view counters[] = {"les", "des", "ces", "mes", "tes", "ses", "nos", "vos", "leurs", "entre"};
            if (k >= 2 && !pretokens[k - 1].prefix.empty() && !inRun(k - 2) &&
                std::find(std::begin(counters), std::end(counters), lowercase(pretokens[k - 2].text)) != std::end(counters)) {
                claim_run(runs, k - 2, k + 1);
                continue;
            }
            // "définis par deux points, chaque point", "deux points : un début et une fin": a mark
            // after them says the points are counted, no colon dictated. With the mark in one
            // span, no reader takes the words for the colon's name.
            if (k + 1 < pretokens.size()) {
                const std::string_view next = pretokens[k + 1].text;
                if (next == "," || next == "." || next == ";" || next == ":" || next == ")") claim_run(runs, k - 1, k + 2);
            }
            continue;
        }
        if (pretokens[k].text != "Point" || pretokens[k].prefix.empty()) continue;
        const std::string_view name = pretokens[k - 1].text;
        const bool capitalised = name.size() > 1 && name[0] >= 'A' && name[0] <= 'Z' &&
                                 std::all_of(name.begin() + 1, name.end(), [](char c) { return c >= 'a' && c <= 'z'; });
        if (!capitalised || inRun(k - 1) || inRun(k) || cardinal::number_rules().isNumberWord(lowercase(name))) continue;
        claim_run(runs, k - 1, k + 1);
    }
}

void keep_article_after_and(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    for (std::size_t r = 0; r < runs.size(); ++r) {
        WholeRun& run = runs[r];
        if (run.end - run.begin != 1 || run.begin == 0 || run.end >= pretokens.size() || pretokens[run.end].prefix.empty() ||
            pretokens[run.begin - 1].text.size() != 2 || !equalsIgnoringAsciiCase(pretokens[run.begin - 1].text, "et")) {
            continue;
        }
        // "trois et un point": a sum, said before a full stop.
        if (r > 0 && runs[r - 1].end + 1 == run.begin) continue;
        const std::string article = lowercase(pretokens[run.begin].text);
        if ((article == "un" || article == "une") && is_noun_after(article, lowercase(pretokens[run.end].text)) &&
            (r + 1 == runs.size() || runs[r + 1].begin > run.end)) {
            ++run.end;
        }
    }
}

}  // namespace verbalith::itn::fr::punctuation
