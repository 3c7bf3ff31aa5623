#include "verbalith/itn/es/punctuation.hpp"

#include <algorithm>
#include <utility>

#include "verbalith/core/text.hpp"
#include "verbalith/core/words.hpp"
#include "verbalith/itn/shared/number_runs.hpp"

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

namespace {

// "dos puntos distintos", "una coma innecesaria", "el punto medio": an adjective that
// agrees with the mark's name in gender and number makes the name a noun. "puntos"
// closes "dos puntos".
bool agrees(std::string_view word, std::string_view adjective) {
    // Adjectives that end in -o, -a, -os, -as, and those that keep one form per number.
    static constexpr std::string_view changing[] = {
        "distint", "medi", "muert", "exact", "cieg", "negr", "roj", "blanc", "cr\xC3\xADtic", "innecesari", "superflu",
        "obligatori", "nuev", "\xC3\xBAnic", "concret", "ciert"};
    static constexpr std::string_view singular[] = {
        "diferente", "importante", "clave", "principal", "central", "extra", "adicional", "fuerte", "cardinal",
        "opcional", "faltante", "culminante", "com\xC3\xBAn", "d\xC3\xA9" "bil", "anterior", "siguiente",
        "final", "focal", "inicial"};
    static constexpr std::string_view plural[] = {
        "diferentes", "importantes", "clave", "principales", "centrales", "extra", "adicionales", "fuertes", "cardinales",
        "opcionales", "faltantes", "culminantes", "comunes", "d\xC3\xA9" "biles", "anteriores", "siguientes",
        "finales", "focales", "iniciales"};
    const auto in = [](std::span<const std::string_view> list, std::string_view w) {
        return std::find(list.begin(), list.end(), w) != list.end();
    };
    const auto changes = [&](std::string_view ending) {
        return adjective.ends_with(ending) && in(changing, adjective.substr(0, adjective.size() - ending.size()));
    };
    if (word == "coma") return changes("a") || in(singular, adjective);
    if (word == "punto" || word == "gui\xC3\xB3n") return changes("o") || in(singular, adjective);
    if (word == "puntos") return changes("os") || in(plural, adjective);
    return false;
}

constexpr std::string_view determiners[] = {
    "el",    "la",    "los",    "las",    "un",     "una",    "unos",   "unas",  "este",  "esta",
    "estos", "estas", "ese",    "esa",    "esos",   "esas",   "aquel",  "mi",    "mis",   "tu",
    "tus",   "su",    "sus",    "nuestro", "nuestra", "cada", "ning\xC3\xBAn", "alg\xC3\xBAn", "otro", "otra",
    "cierto", "cierta", "mismo", "misma", "primer", "\xC3\xBAltimo", "buen", "del", "al", "en",
    "nuevo", "\xC3\xBAnico", "segundo", "tercer", "en\xC3\xA9simo", "mejor", "peor",
    "qu\xC3\xA9",  // "hasta qué punto"
    // "el cuarto punto", "la segunda coma": an ordinal before the name counts the nouns.
    "cuarto", "quinto", "sexto", "s\xC3\xA9ptimo", "octavo", "noveno", "d\xC3\xA9" "cimo", "primera", "segunda",
    "tercera", "cuarta", "quinta", "\xC3\xBAltima"};

}  // namespace

bool is_noun_after(std::string_view previous, std::string_view word) {
    if (itn::is_noun_after(PUNCTUATION(), determiners, previous, word)) return true;
    // "que coma", "se coma": after "que" or a pronoun "coma" is the verb.
    static constexpr std::string_view beforeVerb[] = {"que", "se", "me", "te", "le", "nos", "les", "lo"};
    if (word == "coma" && std::find(std::begin(beforeVerb), std::end(beforeVerb), previous) != std::end(beforeVerb)) return true;
    // "separador de coma", "separados por coma", "palabras con guión"; "punto" may open
    // "punto y coma", which the preposition takes whole ("separados por punto y coma").
    static constexpr std::string_view prepositions[] = {"de", "por", "con"};
    return word != "punto" && itn::is_noun_after(PUNCTUATION(), prepositions, previous, word);
}

bool is_noun_before(std::string_view word, std::string_view next) {
    // "coma flotante", "punto de montaje", "a punto de", "guión de cine", "guión bajo": the noun of a compound;
    // "dos puntos más" counts points.
    static constexpr std::pair<std::string_view, std::string_view> compounds[] = {
        {"coma", "flotante"}, {"coma", "fija"},    {"coma", "decimal"}, {"punto", "de"},
        {"punto", "flotante"}, {"punto", "fijo"}, {"punto", "decimal"}, {"gui\xC3\xB3n", "de"}, {"gui\xC3\xB3n", "bajo"},
        {"puntos", "m\xC3\xA1s"}, {"puntos", "menos"}, {"punto", "m\xC3\xA1s"}, {"puntos", "de"},
    };
    if (std::find(std::begin(compounds), std::end(compounds), std::pair{word, next}) != std::end(compounds)) return true;
    return agrees(word, next);
}

std::span<const std::string_view> everyday_words() {
    return {};
}

std::span<const std::string_view> set_phrase_joiners() {
    static constexpr std::string_view words[] = {"por", "a", "tras"};
    return words;
}

void keep_phrase_nouns(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    // The words of the names said in more than one word, and the plural of "punto y coma".
    static const std::vector<std::vector<std::string_view>> phrases = [] {
        std::vector<std::vector<std::string_view>> out;
        for (const auto& [spoken, mark] : PUNCTUATION()) {
            if (spoken.find(' ') != std::string_view::npos) out.push_back(splitAtSpaces(spoken));
        }
        out.push_back({"puntos", "y", "coma"});
        return out;
    }();
    // "punto y coma (;)", "coma (,)": a name glossed by its mark in brackets is the name.
    const auto glossEnd = [&](std::size_t end, std::string_view mark) -> std::size_t {
        if (end < pretokens.size() && pretokens[end].text.size() == mark.size() + 2 && pretokens[end].text.front() == '(' &&
            pretokens[end].text.back() == ')' && pretokens[end].text.compare(1, mark.size(), mark) == 0) {
            return end + 1;
        }
        if (end + 2 < pretokens.size() && pretokens[end].text == "(" && pretokens[end + 1].text == mark && pretokens[end + 2].text == ")") {
            return end + 3;
        }
        return 0;
    };
    for (std::size_t k = 0; k < pretokens.size(); ++k) {
        // Only a word before a bracket can be glossed: that is looked at first.
        if (const std::string& text = pretokens[k].text; text.size() >= 4 && text.size() <= 6 && k + 1 < pretokens.size() &&
                                                         pretokens[k + 1].text.starts_with('(')) {
            const std::string word = lowercase(text);
            for (const auto& [spoken, mark] : PUNCTUATION()) {
                if (spoken != word) continue;
                if (const std::size_t end = glossEnd(k + 1, mark)) claim_run(runs, k, end);
                break;
            }
        }
        for (const std::vector<std::string_view>& words : phrases) {
            const std::size_t end = k + words.size();
            if (end > pretokens.size()) continue;
            bool spelled = true;
            for (std::size_t j = 0; j < words.size() && spelled; ++j) {
                const std::string& text = pretokens[k + j].text;
                spelled = (j == 0 || !pretokens[k + j].prefix.empty()) && text.size() == words[j].size() && lowercase(text) == words[j];
            }
            if (!spelled) continue;
            if (const std::size_t glossed = words.front() == "puntos" ? 0 : glossEnd(end, whole_span_lookup(joinWords(words), PUNCTUATION()).value_or(""))) {
                claim_run(runs, k, glossed);
                k = glossed - 1;
                break;
            }
            // No one dictates a mark in the plural.
            const bool plural = words.front() == "puntos";
            const bool afterDeterminer = k > 0 && !pretokens[k].prefix.empty() &&
                                         itn::is_noun_after(PUNCTUATION(), determiners, lowercase(pretokens[k - 1].text), joinWords(words));
            // "un punto": the first word is already kept as the noun after its determiner.
            const bool firstKept = std::any_of(runs.begin(), runs.end(), [k](const WholeRun& run) { return run.begin + 1 == k && run.end == k + 1; });
            if (afterDeterminer || firstKept) {
                claim_run(runs, k - 1, end);
            } else if (plural) {
                claim_run(runs, k, end);
            } else {
                continue;
            }
            k = end - 1;
            break;
        }
    }
}

namespace {

// "Borrar punto", "Añadir coma": a label that opens with an infinitive names its object.
bool isInfinitive(std::string_view word) {
    static constexpr std::string_view nouns[] = {"ayer", "lugar", "hogar", "mujer", "taller", "placer", "militar", "popular",
                                                 "similar", "regular", "particular", "familiar", "singular", "collar", "pilar",
                                                 "titular", "car\xC3\xA1" "cter", "alrededor", "anterior", "interior", "exterior"};
    if (word.size() < 5 || std::find(std::begin(nouns), std::end(nouns), word) != std::end(nouns)) return false;
    return word.ends_with("ar") || word.ends_with("er") || word.ends_with("ir") || word.ends_with("\xC3\xADr");
}

}  // namespace

void keep_counted_points(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs, bool (*isNumberWord)(std::string_view)) {
    const std::size_t n = pretokens.size();
    const auto word = [&](std::size_t k) { return lowercase(pretokens[k].text); };
    const auto spaced = [&](std::size_t k) { return k < n && !pretokens[k].prefix.empty(); };
    for (std::size_t k = 1; k < n; ++k) {
        const std::string w = word(k);
        if (w == "dos" && spaced(k) && spaced(k + 1) && word(k + 1) == "puntos" && !in_any_run(runs, k + 1)) {
            // "recta por dos puntos", "otros dos puntos": after a preposition, "otros" or a verb
            // the words count points; no one dictates a colon there.
            static constexpr std::string_view before[] = {"por",   "de",    "entre", "con",  "sobre", "desde", "hasta", "sin",
                                                          "tras",  "a",     "otros", "otras", "ambos", "u",     "en",    "para"};
            const std::string previous = word(k - 1);
            // "deberá proporcionar dos puntos", "si se han seleccionado dos puntos": a verb's object.
            // A participle after "ser", "estar" or "quedar" takes none ("queda aprobado dos
            // puntos el presupuesto"): the colon is dictated.
            static constexpr std::string_view copulas[] = {
                "es", "son", "fue", "fueron", "era", "eran", "ser\xC3\xA1", "ser\xC3\xA1n", "sido", "sea",
                "est\xC3\xA1", "est\xC3\xA1n", "estaba", "estuvo", "estar\xC3\xA1", "est\xC3\xA9", "queda", "quedan",
                "qued\xC3\xB3", "quedaron", "quedado", "quedar\xC3\xA1", "quede", "resulta", "result\xC3\xB3"};
            const bool participle = previous.size() >= 6 && (previous.ends_with("ado") || previous.ends_with("ido"));
            const bool predicate = participle && k >= 2 && spaced(k - 1) &&
                                   std::find(std::begin(copulas), std::end(copulas), word(k - 2)) != std::end(copulas);
            const bool object = isInfinitive(previous) || (participle && !predicate);
            if ((object || std::find(std::begin(before), std::end(before), previous) != std::end(before)) && !in_any_run(runs, k - 1)) {
                claim_run(runs, k - 1, k + 2);
                k += 1;
                continue;
            }
            // "dos puntos dados", "dos puntos cualesquiera": a participle or adjective that
            // agrees with the plural.
            if (k + 2 < n && spaced(k + 2) && !in_any_run(runs, k + 2)) {
                const std::string next = word(k + 2);
                if ((next.size() >= 6 && (next.ends_with("ados") || next.ends_with("idos"))) || next == "cualesquiera") {
                    claim_run(runs, k, k + 3);
                    k += 2;
                }
            }
            continue;
        }
        if (w != "punto" && w != "coma" && w != "gui\xC3\xB3n") continue;
        if (in_any_run(runs, k)) continue;
        const std::string previous = word(k - 1);
        const bool numberAfter = k + 1 < n && isNumberWord(word(k + 1));
        // "y un punto": the article the number runs took for "treinta y un" is the noun's.
        const bool article = spaced(k) && (previous == "un" || previous == "una") && !numberAfter;
        const bool label = k == 1 && spaced(k) && isInfinitive(previous);
        // "Puntos → Punto", "(punto)": a menu's item and a word glossed in brackets are names.
        const bool menuItem = spaced(k) && (pretokens[k - 1].text == "\xE2\x86\x92" || pretokens[k - 1].text == ">") &&
                              pretokens[k].text.front() != w.front();
        const bool glossed = pretokens[k - 1].text == "(" && k + 1 < n && pretokens[k + 1].text == ")" && !spaced(k) && !spaced(k + 1);
        // "ángulo y punto", "la recta y punto exterior": joined to a noun, a noun; "cuatro
        // punto" with no number after it counts points ("a partir de cuatro punto"), but
        // for a clock's hour ("a las cuatro punto").
        // A letter before the "o" or "y" is an address spelled out ("i n f o punto").
        const bool conjoined = w == "punto" && spaced(k) && !numberAfter && (previous == "y" || previous == "e" || previous == "o") &&
                               k >= 2 && pretokens[k - 2].text.size() > 1;
        const bool counted = w == "punto" && spaced(k) && !numberAfter && previous != "un" && previous != "una" && previous != "uno" &&
                             isNumberWord(previous) && !(k >= 2 && (word(k - 2) == "las" || word(k - 2) == "la"));
        if (glossed) {
            claim_run(runs, k - 1, k + 2);
        } else if (article || label || menuItem || conjoined || counted) {
            claim_run(runs, k - 1, k + 1);
        }
    }
}

}  // namespace verbalith::itn::es::punctuation
