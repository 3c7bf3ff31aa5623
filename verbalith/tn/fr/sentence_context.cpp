#include "verbalith/tn/fr/sentence_context.hpp"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>

#include "verbalith/tn/fr/abbreviations_by_numbers.hpp"
#include "verbalith/tn/fr/measure.hpp"
#include "verbalith/tn/fr/number_words.hpp"
#include "verbalith/tn/fr/ordinal.hpp"
#include "verbalith/tn/shared/european_context.hpp"
#include "verbalith/tn/shared/roman_numerals.hpp"
#include "verbalith/tn/shared/word_rewrites.hpp"

namespace verbalith::tn::fr {

namespace {

constexpr std::string_view regnalNames[] = {
    "Alexandre", "Benoît", "Catherine", "Charles", "Clément", "Édouard", "Élisabeth", "François", "Frédéric",
    "Grégoire",  "Guillaume", "Henri",  "Hugues",  "Innocent", "Jacques", "Jean",     "Jeanne",    "Léon",
    "Louis",     "Marie",  "Napoléon",  "Nicolas", "Paul",     "Philippe", "Pie",     "Pierre",    "Richard",
    "Robert",    "Rodolphe"};
constexpr std::string_view numberingWords[] = {"chapitre", "tome",   "acte",  "livre",  "partie",    "article", "titre",
                                               "volume",   "scène",  "saison", "épisode", "section", "annexe",
                                               "psaume",   "planche", "classe", "type",   "niveau",  "phase",
                                               "étape",    "groupe", "catégorie", "stade", "degré",   "série",
                                               "figure",   "tableau", "leçon"};
// Words that are also followed by a letter (type C, groupe A, série B): a numeral there is I or
// one of two letters or more without L, C, D or M.
constexpr std::string_view lettersToo[] = {"type", "niveau", "phase", "étape", "groupe", "catégorie", "stade",
                                           "degré", "série", "figure", "tableau", "leçon"};

// Words after which a number of parts is a figure's, a section's or a version's, and the
// names of programs and formats that a version follows.
constexpr std::string_view partsNumberingWords[] = {
    "figure", "tableau", "section", "chapitre", "annexe", "exemple", "\xC3\xA9quation", "\xC3\xA9tape", "partie", "version",
    "format", "debian",  "gimp",    "gnome",    "kde",    "linux",   "linux-kernel",      "oauth",
    // a package relation's version: "libc6 (>= 2.25)"
    ">=", "<=", ">>", "<<"};

bool mayBeALetter(std::string_view word, std::string_view numeral) {
    std::string lower(word);
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (std::find(std::begin(lettersToo), std::end(lettersToo), lower) == std::end(lettersToo)) return false;
    return (numeral.size() < 2 && numeral != "I") || numeral.find_first_of("LCDM") != std::string_view::npos;
}

std::string cardinal(int value) {
    return number_to_words(value);
}

// "Louis I" is "Louis premier"; every later one takes the cardinal.
std::string regnal(int value) {
    return value == 1 ? std::string("premier") : number_to_words(value);
}

constexpr RomanReading romanReading{regnalNames, numberingWords, &regnal, &cardinal};

bool isRomanLetters(std::string_view word) {
    return !word.empty() && word.find_first_not_of("IVXLCDM") == std::string_view::npos;
}

const ScaledAmounts& scaledAmounts() {
    static const ScaledAmounts amounts{
        {{"Mds", "milliards", "milliard"}, {"Md", "milliards", "milliard"}, {"Mrd", "milliards", "milliard"},
         {"M", "millions", "million"}},
        {{"\xE2\x82\xAC", "euros"}, {"EUR", "euros"}, {"$", "dollars"}, {"\xC2\xA3", "livres"}, {"\xC2\xA5", "yens"}},
        "de ", true, "d'"};
    return amounts;
}

bool isOneOf(std::string_view word, std::initializer_list<std::string_view> words) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

// French joins a number's words by hyphens ("vingt-deux", "quatre-vingts", and since the
// spelling reform "deux-cent"): a hyphen between two readings that could follow each other
// in one number does not say where the first ends ("vingt-deux cent soixante" is no range
// from 220).
bool hyphenJoins(std::string_view first, std::string_view last) {
    const std::size_t space = first.find_last_of(" -");
    const std::string_view end = space == std::string_view::npos ? first : first.substr(space + 1);
    const std::string_view start = last.substr(0, last.find_first_of(" -"));
    if (space == std::string_view::npos && isOneOf(start, {"cent", "cents", "mille"})) return true;
    if (end == "quatre" && start.starts_with("vingt")) return true;
    return isOneOf(end, {"vingt", "trente", "quarante", "cinquante", "soixante"}) &&
           isOneOf(start, {"un", "une", "deux", "trois", "quatre", "cinq", "six", "sept", "huit", "neuf", "dix", "onze",
                           "douze", "treize", "quatorze", "quinze", "seize", "et"});
}

// A range of two plain numbers ("220-260") whose readings a glued hyphen would join is
// written with a spaced dash, which both routes say between the two numbers.
void spaceJoiningRanges(WordRewrites& rewrites) {
    for (const MarkedWord& w : rewrites.words()) {
        const std::size_t hyphen = w.core.find('-');
        if (hyphen == std::string_view::npos || hyphen == 0 || hyphen > 6 || w.core.size() - hyphen > 7) continue;
        const std::string_view first = w.core.substr(0, hyphen), last = w.core.substr(hyphen + 1);
        const auto plain = [](std::string_view digits) {
            return !digits.empty() && digits.front() != '0' &&
                   std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
        };
        if (!plain(first) || !plain(last)) continue;
        if (!hyphenJoins(number_to_words(std::stoll(std::string(first))), number_to_words(std::stoll(std::string(last))))) continue;
        rewrites.replace(w.coreBegin, w.coreEnd, std::string(first) + " - " + std::string(last));
    }
}

// Feminine nouns that a number counts in the text we read: a number ending in one says
// "une" before them ("1 heure", "21 minutes", "une fois").
constexpr std::string_view feminineNouns[] = {
    "heure",  "minute", "seconde", "semaine", "journ\xC3\xA9" "e", "ann\xC3\xA9" "e", "nuit",  "fois",   "tonne",
    "pinte",  "once",   "page",    "ligne",   "colonne", "image",  "option",  "valeur", "unit\xC3\xA9",
    "personne", "\xC3\xA9tape", "fen\xC3\xAA" "tre", "erreur", "touche", "couche", "piste",  "carte",
    "version", "fonction", "r\xC3\xA8gle", "zone",  "note",   "adresse", "entr\xC3\xA9" "e", "case"};

bool isFeminineNoun(std::string_view word) {
    const auto listed = [](std::string_view noun) {
        return std::find(std::begin(feminineNouns), std::end(feminineNouns), noun) != std::end(feminineNouns);
    };
    return listed(word) || (word.ends_with('s') && listed(word.substr(0, word.size() - 1)));
}

bool isDigits(std::string_view s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos; }

// The first word of the number whose last group is word i ("1 001" ends in "001"): a head of
// one to three digits, a minus before them too, then groups of three.
std::size_t groupedNumberStart(const std::vector<MarkedWord>& words, std::size_t i) {
    std::size_t first = i;
    while (first > 0 && words[first].core.size() == 3 && isDigits(words[first].core) && words[first].lead.empty() &&
           words[first - 1].trail.empty()) {
        const std::string_view head = words[first - 1].core;
        if (head.size() > 4 || !isDigits(head.substr(head.starts_with('-') ? 1 : 0)) || (head.size() == 4 && head[0] != '-')) break;
        --first;
    }
    return first;
}

// The words first to last of a number, joined.
std::string joinedGroups(const std::vector<MarkedWord>& words, std::size_t first, std::size_t last) {
    std::string digits;
    for (std::size_t k = first; k <= last; ++k) digits += words[k].core;
    return digits;
}

// "1 heure" is "une heure", "81 minutes" "quatre-vingt-une minutes" and "1 001 pages" "mille
// une pages": a whole number (no "2,1") whose words end in one.
void countFeminineNouns(WordRewrites& rewrites) {
    const std::vector<MarkedWord>& words = rewrites.words();
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
        const MarkedWord& w = words[i];
        const std::string_view core = w.core;
        if (core.empty() || core.size() > 15 || core.back() != '1' || !w.trail.empty() || !isDigits(core)) continue;
        const MarkedWord& next = words[i + 1];
        if (!next.lead.empty() || !isFeminineNoun(next.core)) continue;
        const std::size_t first = groupedNumberStart(words, i);
        // An opening bracket or quote before the number leaves it the count: "(1 page)".
        if (words[first].core.front() == '0' || words[first].core.front() == '-') continue;
        if (first > 0 && words[first - 1].trail.empty()) {
            // The number of what the word before names ("ligne 1 colonne 4"), or a number of
            // another shape before it.
            std::string before = lowercase(words[first - 1].core);
            if (isDigits(before)) continue;
            if (isFeminineNoun(before) || std::find(std::begin(numberingWords), std::end(numberingWords), before) != std::end(numberingWords))
                continue;
        }
        const std::string digits = joinedGroups(words, first, i);
        if (digits.size() > 15) continue;
        const std::string spoken = number_to_words(std::stoll(digits));
        if (!spoken.ends_with("un")) continue;
        rewrites.replace(words[first].coreBegin, w.coreEnd, feminine_number(spoken));
    }
}

// "de 1 seconde" is "d'une seconde" and "de 1 élément" "d'un élément": the count of one
// before a word elides the "de" before it, as it is said.
void elideBeforeOne(WordRewrites& rewrites) {
    static constexpr std::string_view notNouns[] = {"\xC3\xA0", "a", "au", "aux", "et", "ou", "sur", "par", "pour", "ou", "en", "de"};
    const std::vector<MarkedWord>& words = rewrites.words();
    for (std::size_t i = 1; i + 1 < words.size(); ++i) {
        const MarkedWord& de = words[i - 1];
        const MarkedWord& one = words[i];
        const MarkedWord& next = words[i + 1];
        if (one.core != "1" || !one.lead.empty() || !one.trail.empty() || !de.trail.empty() || !next.lead.empty()) continue;
        if (de.core != "de" && de.core != "De") continue;
        const auto c = static_cast<unsigned char>(next.core.empty() ? 0 : next.core.front());
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0xC3)) continue;
        if (std::find(std::begin(notNouns), std::end(notNouns), lowercase(next.core)) != std::end(notNouns)) continue;
        // A unit's symbol is the measure readers' ("de 1 ha" is "de un hectare").
        const std::string counted = "1 " + std::string(next.core);
        if (measure::parse(counted) || abbreviations_by_numbers(counted) != counted) continue;
        const std::string elided = de.core == "De" ? "D'" : "d'";
        rewrites.replace(de.coreBegin, one.coreEnd, elided + (isFeminineNoun(next.core) ? "une" : "un"));
    }
}

// "-1 s'il", "3 l'an": the letter before an apostrophe is an elided word, no unit the
// number measures ("moins une seconde'il"); the number, its groups too ("1 000 000 s'il"),
// is said on its own.
void countBeforeElision(WordRewrites& rewrites) {
    const std::vector<MarkedWord>& words = rewrites.words();
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
        const MarkedWord& w = words[i];
        const std::string_view next = words[i + 1].core;
        if (!w.trail.empty() || !words[i + 1].lead.empty() || next.size() < 3) continue;
        if (!((next[0] >= 'a' && next[0] <= 'z') || (next[0] >= 'A' && next[0] <= 'Z'))) continue;
        if (next[1] != '\'' && !next.substr(1).starts_with("\xE2\x80\x99")) continue;
        const std::size_t first = groupedNumberStart(words, i);
        std::string_view head = words[first].core;
        const bool negative = head.starts_with('-');
        if (negative) head.remove_prefix(1);
        if (!isDigits(head)) continue;
        const std::string digits = std::string(head) + joinedGroups(words, first + 1, i);
        if (digits.size() > 15) continue;
        rewrites.replace(words[first].coreBegin, w.coreEnd, (negative ? "moins " : "") + number_to_words(std::stoll(digits)));
    }
}

std::string run(std::string_view text) {
    WordRewrites rewrites(text);
    // French writes no day and month as "4.2." or "2.7.13": a line that opens so is headed by its number.
    read_numbered_parts(rewrites, {partsNumberingWords, " point ", &number_to_words, digit_words(), false});
    const std::vector<MarkedWord>& words = rewrites.words();
    for (std::size_t i = 0; i < words.size(); ++i) {
        const MarkedWord& w = words[i];
        const std::string_view core = w.core;
        // "XIXe", "IIIème", "XXIᵉ": the ordinal.
        for (const std::string_view ending : {"\xE1\xB5\x89", "ème", "eme", "e"}) {
            if (!core.ends_with(ending)) continue;
            const std::string_view numeral = core.substr(0, core.size() - ending.size());
            if (numeral.size() < 2 && numeral != "V" && numeral != "X") break;
            if (!isRomanLetters(numeral)) break;
            if (const std::optional<int> value = roman_value(numeral); value && *value > 1) {
                rewrites.replace(w.coreBegin, w.coreEnd, ordinal::ieme_word(*value));
            }
            break;
        }
        // "M Dupont" is "monsieur Dupont" and "no 12" "numero douze"; elsewhere "M" is a
        // unit or a letter and "no" an English word, which the sentence's whitelist leaves.
        // Alone the word is the whitelist's span.
        if ((core == "M" || core == "no" || core == "No") && words.size() == 1) {
            rewrites.replace(w.coreBegin, w.coreEnd, core == "M" ? "monsieur" : "numero");
            continue;
        }
        if (const MarkedWord* next = rewrites.at(i + 1); next && w.trail.empty() && next->lead.empty() && !next->core.empty()) {
            const char first = next->core.front();
            if (core == "M" && first >= 'A' && first <= 'Z') {
                rewrites.replace(w.coreBegin, w.coreEnd, "monsieur");
                continue;
            }
            if ((core == "no" || core == "No") && first >= '0' && first <= '9') {
                rewrites.replace(w.coreBegin, w.coreEnd, "numero");
                continue;
            }
        }
        if (i == 0 || !words[i - 1].trail.empty()) continue;
        // What follows reads a numeral or Ier after the word before; most words are neither.
        if (!isRomanLetters(core) && core != "Ier" && core != "Ire" && core != "Er") continue;
        // A hyphenated name goes by its last part (Jean-Paul II).
        std::string_view name = words[i - 1].core;
        if (const std::size_t hyphen = name.rfind('-'); hyphen != std::string_view::npos && hyphen + 1 < name.size())
            name.remove_prefix(hyphen + 1);
        // An elided one by what follows its apostrophe (d'Henri IV, l'article III).
        for (const std::string_view apostrophe : {"'", "\xE2\x80\x99"})
            if (const std::size_t at = name.rfind(apostrophe); at != std::string_view::npos && at + apostrophe.size() < name.size())
                name.remove_prefix(at + apostrophe.size());
        // After an article it is the ordinal before its noun (le Ier arrondissement, au Ier siècle).
        static constexpr std::string_view articles[] = {"le", "Le", "la", "La", "du", "Du", "au", "Au"};
        const bool afterArticle = std::find(std::begin(articles), std::end(articles), words[i - 1].core) != std::end(articles);
        if ((core == "Ier" || core == "Ire") && afterArticle) {
            rewrites.replace(w.coreBegin, w.coreEnd, core == "Ire" ? "premiere" : "premier");
            continue;
        }
        if ((core == "Ier" || core == "Ire" || core == "Er") &&
            std::find(std::begin(regnalNames), std::end(regnalNames), name) != std::end(regnalNames)) {
            rewrites.replace(w.coreBegin, w.coreEnd, core == "Ire" ? "premiere" : "premier");
            continue;
        }
        if (!isRomanLetters(core) || mayBeALetter(name, core)) continue;
        if (const std::optional<std::string> spoken = read_numeral_after(name, core, romanReading)) {
            rewrites.replace(w.coreBegin, w.coreEnd, *spoken);
        }
    }
    read_scaled_amounts(rewrites, scaledAmounts());
    spaceJoiningRanges(rewrites);
    // Most texts hold neither shape: no pass over their words for them.
    if (text.find("e 1 ") != std::string_view::npos) elideBeforeOne(rewrites);
    if (text.find('1') != std::string_view::npos) countFeminineNouns(rewrites);
    if (text.find('\'') != std::string_view::npos || text.find("\xE2\x80\x99") != std::string_view::npos) countBeforeElision(rewrites);
    return rewrites.result();
}

}  // namespace

std::string read_in_context(std::string_view given) {
    const std::optional<std::string> signed_ = minus_signs_opening_numbers(given);
    const std::string_view text = signed_ ? std::string_view(*signed_) : given;
    const std::optional<std::string> offsets = say_clock_offsets(text, {"plus", "moins", digit_words()});
    return run(offsets ? std::string_view(*offsets) : text);
}

}  // namespace verbalith::tn::fr
