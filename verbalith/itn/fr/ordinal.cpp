#include "verbalith/itn/fr/ordinal.hpp"

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include "verbalith/core/text.hpp"
#include "verbalith/itn/fr/cardinal.hpp"
#include "verbalith/itn/shared/number_runs.hpp"
#include "verbalith/tn/shared/roman_numerals.hpp"

namespace verbalith::itn::fr::ordinal {

namespace {

constexpr std::pair<std::string_view, std::string_view> stems[] = {
    {"quatr", "quatre"}, {"cinqu", "cinq"},         {"neuv", "neuf"},         {"dix", "dix"},
    {"onz", "onze"},     {"douz", "douze"},         {"treiz", "treize"},      {"quatorz", "quatorze"},
    {"quinz", "quinze"}, {"seiz", "seize"},         {"vingt", "vingt"},       {"trent", "trente"},
    {"quarant", "quarante"}, {"cinquant", "cinquante"}, {"soixant", "soixante"}, {"sept", "sept"},
    {"huit", "huit"},    {"cent", "cent"},          {"mill", "mille"},        {"million", "million"},
    {"milliard", "milliard"},
};

const std::string_view ieme = "i\xC3\xA8me";
const std::string_view iemes = "i\xC3\xA8mes";
// Typed on a keyboard with no accents.
const std::string_view plainIeme = "ieme";
const std::string_view plainIemes = "iemes";
const std::string_view siecle = " si\xC3\xA8" "cle";

std::string_view cardinalOf(std::string_view part) {
    for (const auto& [stem, word] : stems) {
        if (part == stem) return word;
    }
    return part;
}

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The part before an ending, without trailing "-" and white space.
std::string_view before(std::string_view text, std::size_t endingSize) {
    std::string_view part = text.substr(0, text.size() - endingSize);
    while (!part.empty() && part.back() == '-') part.remove_suffix(1);
    return trim(part);
}

std::optional<Int128> readStem(std::string_view part) {
    const std::optional<std::string> words = reconstruct_cardinal(part);
    if (!words) return std::nullopt;
    return cardinal::words_to_number(*words);
}

bool isCapitalsName(std::string_view word) {
    return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// A count before the unit: a counting word, a printf conversion ("%d", "%.2f", "%s"),
// or a name in capitals that stands for a number ("N", "SECS", "TIMEOUT"); "par" and
// "chaque" take the unit too ("octets par seconde", "chaque seconde").
bool isCount(std::string_view word) {
    static constexpr std::string_view counting[] = {"en", "de", "des", "une", "quelques", "plusieurs", "par", "chaque"};
    // A printf count, or a replacement field's closing brace ("{0} secondes").
    // A unit over it: "mètre / seconde".
    if (word.starts_with('%') || word == "}" || word == "/" || isCapitalsName(word)) return true;
    return std::find(std::begin(counting), std::end(counting), lowercase(word)) != std::end(counting);
}

bool startsWithLetter(std::string_view word) {
    const auto first = static_cast<unsigned char>(word.front());
    return (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z') || first >= 0xC3;
}

// What may follow "secondes" when no noun of the ordinal does: a mark, a preposition, a
// conjunction or "ici", or an adjective that only time takes ("les secondes écoulées").
bool endsTheNoun(std::string_view next) {
    static constexpr std::string_view words[] = {
        "\xC3\xA0", "au", "aux", "dans", "de", "d", "des", "du", "en", "entre", "depuis", "par", "pour",
        "sur", "avant", "apr\xC3\xA8s", "avec", "sans", "jusqu", "vers", "et", "ou", "ici",
        "restantes", "\xC3\xA9" "coul\xC3\xA9" "es"};
    if (!startsWithLetter(next)) return next != "%" && !(next.front() >= '0' && next.front() <= '9');
    return std::find(std::begin(words), std::end(words), lowercase(next)) != std::end(words);
}

// "seconde d'arc", "secondes d’arc": the unit of an angle.
bool beforeArc(const std::vector<Pretoken>& pretokens, std::size_t next) {
    if (next >= pretokens.size()) return false;
    const std::string word = lowercase(pretokens[next].text);
    if (word == "d\xE2\x80\x99" "arc") return true;
    return word == "d" && next + 2 < pretokens.size() && pretokens[next + 1].text == "'" && lowercase(pretokens[next + 2].text) == "arc";
}

// "une seconde chance", "une seconde fois": after "une", "seconde" before a noun is the
// adjective; the unit is followed by a mark, a preposition or a word that goes on from
// a duration ("une seconde et demie", "une seconde plus tard").
bool isAdjectiveAfterOne(std::string_view next) {
    static constexpr std::string_view afterDuration[] = {"et", "ou", "plus", "puis", "environ", "pile", "seulement", "exactement"};
    if (endsTheNoun(next)) return false;
    return startsWithLetter(next) && std::find(std::begin(afterDuration), std::end(afterDuration), lowercase(next)) == std::end(afterDuration);
}

// "premiere", "premieres" as said with no accent, which is how "1ère" and "1re" are said.
constexpr std::string_view plainFirst = "premiere", plainFirsts = "premieres";

// The words of the first and the second, which have no stem, by their last letter.
constexpr std::string_view firstsAndSecondsInS[] = {"premiers", "premi\xC3\xA8res", "seconds", "secondes", plainFirsts};
constexpr std::string_view firstsAndSecondsInE[] = {"premi\xC3\xA8re", "seconde", plainFirst};
constexpr std::string_view firstsAndSecondsInR[] = {"premier"};
constexpr std::string_view firstsAndSecondsInD[] = {"second"};

// Whether `text` ends with the lower-case `form` in any letter case ("Premières",
// "PREMIÈRES"): the forms' letters are ASCII but for "è", whose capital is "È".
bool endsWithInAnyCase(std::string_view text, std::string_view form) {
    if (text.size() < form.size()) return false;
    const std::string_view tail = text.substr(text.size() - form.size());
    for (std::size_t i = 0; i < form.size(); ++i) {
        const char c = tail[i];
        const char lowered = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c == '\x88' ? '\xA8' : c;
        if (lowered != form[i]) return false;
    }
    return true;
}

// The form a word ends with, in any letter case; nothing for a word that ends with none.
std::optional<std::string_view> firstOrSecondEnding(std::string_view word) {
    // Every form ends in "r", "s", "e" or "d": most windows are turned away by their last
    // letter, and the rest are tried only against the forms that end with it.
    if (word.size() < 6) return std::nullopt;
    const char last = static_cast<char>(word.back() | 0x20);
    std::span<const std::string_view> forms;
    if (last == 's') forms = firstsAndSecondsInS;
    else if (last == 'e') forms = firstsAndSecondsInE;
    else if (last == 'r') forms = firstsAndSecondsInR;
    else if (last == 'd') forms = firstsAndSecondsInD;
    else return std::nullopt;
    for (const std::string_view form : forms) {
        if (endsWithInAnyCase(word, form)) return form;
    }
    return std::nullopt;
}

// What counts the things a "premier" or "second" after it ranks: a number word, a printf
// conversion or a name in capitals ("les deux premières lignes", "les %d premiers",
// "les NUM premières").
bool countsRanked(std::string_view word) {
    return word.starts_with('%') || isCapitalsName(word) || cardinal::number_rules().isNumberWord(lowercase(word));
}

}  // namespace

void keep_counted_firsts(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    const std::size_t before = runs.size();
    for (std::size_t k = 1; k < pretokens.size(); ++k) {
        const std::string& text = pretokens[k].text;
        if (text.size() < 6 || text.size() > 10 || pretokens[k].prefix.empty()) continue;
        const std::optional<std::string_view> form = firstOrSecondEnding(text);
        if (!form || form->size() != text.size() || form->starts_with("seconde") || !countsRanked(pretokens[k - 1].text)) {
            continue;
        }
        const auto holding = [&runs](std::size_t at) {
            return std::find_if(runs.begin(), runs.end(), [at](const WholeRun& r) { return at >= r.begin && at < r.end; });
        };
        if (holding(k) != runs.end()) continue;
        // A number said in several words keeps its run, which now takes the rank too.
        if (const auto count = holding(k - 1); count != runs.end()) {
            if (count->end == k) count->end = k + 1;
            continue;
        }
        runs.push_back({k - 1, k + 1});
    }
    if (runs.size() != before) {
        std::sort(runs.begin(), runs.end(), [](const WholeRun& a, const WholeRun& b) { return a.begin < b.begin; });
    }
}

void keep_interval_seconds(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    static constexpr std::string_view qualities[] = {"majeure", "majeures", "mineure", "mineures", "augment\xC3\xA9" "e",
                                                     "augment\xC3\xA9" "es", "diminu\xC3\xA9" "e", "diminu\xC3\xA9" "es"};
    const auto inRun = [&runs](std::size_t k) {
        return in_any_run(runs, k);
    };
    for (std::size_t k = 0; k + 1 < pretokens.size(); ++k) {
        const std::string_view word = pretokens[k].text;
        if ((!equalsIgnoringAsciiCase(word, "seconde") && !equalsIgnoringAsciiCase(word, "secondes")) || pretokens[k + 1].prefix.empty() ||
            inRun(k) || inRun(k + 1))
            continue;
        if (std::find(std::begin(qualities), std::end(qualities), lowercase(pretokens[k + 1].text)) == std::end(qualities)) continue;
        claim_run(runs, k, k + 2);
    }
}

namespace {

// "The second section", "in the second pane": English quoted in French text (a manual's
// untranslated paragraph) ranks nothing in French; the article and the word stay.
void keepEnglishSeconds(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    for (std::size_t k = 1; k < pretokens.size(); ++k) {
        if (pretokens[k].text != "second" || pretokens[k].prefix.empty()) continue;
        if (pretokens[k - 1].text == "the" || pretokens[k - 1].text == "The") claim_run(runs, k - 1, k + 1);
    }
}

}  // namespace

namespace {

// "en dixièmes de mm", "des centièmes de seconde": a plural rank before "de" with no count
// before it names the parts a unit is cut into, no rank; with a count it is the fraction's
// ("trois dixièmes de la surface").
void keepFractionNames(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    // The words a name takes ("de", a unit) end in no "ièmes": the names found never overlap.
    add_kept_runs(runs, [&](const auto& keep) {
        for (std::size_t k = 0; k + 1 < pretokens.size(); ++k) {
            const std::string& text = pretokens[k].text;
            if (!text.ends_with(iemes) && !text.ends_with(plainIemes)) continue;
            const std::string next = lowercase(pretokens[k + 1].text);
            if (pretokens[k + 1].prefix.empty() || (next != "de" && next != "du")) continue;
            if (k > 0 && countsRanked(pretokens[k - 1].text)) continue;
            // The unit cut keeps its name too: "millièmes de seconde".
            std::size_t end = k + 2;
            if (end < pretokens.size()) {
                const std::string unit = lowercase(pretokens[end].text);
                if (unit == "seconde" || unit == "secondes") ++end;
            }
            keep(k, end);
        }
    });
}

// "la dérivée seconde", "les dérivées première et/ou seconde": the rank after the noun is
// the derivative's name, no number; the words stay.
void keepDerivativeRanks(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    static constexpr std::string_view ranks[] = {"premi\xC3\xA8re", "premi\xC3\xA8res", "seconde", "secondes"};
    static constexpr std::string_view joiners[] = {"et", "ou", "/", "et/ou"};
    const auto isIn = [](std::span<const std::string_view> words, std::string_view word) {
        return std::find(words.begin(), words.end(), word) != words.end();
    };
    for (std::size_t k = 0; k + 1 < pretokens.size(); ++k) {
        const std::string_view text = pretokens[k].text;
        if ((text.size() != 9 && text.size() != 10) || (text[0] | 0x20) != 'd') continue;
        const std::string noun = lowercase(text);
        if (noun != "d\xC3\xA9riv\xC3\xA9" "e" && noun != "d\xC3\xA9riv\xC3\xA9" "es") continue;
        std::size_t end = k + 1;
        for (std::size_t j = k + 1; j < pretokens.size(); ++j) {
            const std::string word = lowercase(pretokens[j].text);
            if (isIn(ranks, word)) end = j + 1;
            else if (!isIn(joiners, word)) break;
        }
        if (end > k + 1) claim_run(runs, k, end);
    }
}

}  // namespace

void keep_words_of_their_own(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    keepFractionNames(pretokens, runs);
    keepEnglishSeconds(pretokens, runs);
    keepDerivativeRanks(pretokens, runs);
    keep_interval_seconds(pretokens, runs);
    keep_seconds_of_time(pretokens, runs);
    keep_counted_firsts(pretokens, runs);
}

void keep_seconds_of_time(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    const auto inRun = [&runs](std::size_t k) {
        return in_any_run(runs, k);
    };
    const std::size_t before = runs.size();
    const std::size_t n = pretokens.size();
    for (std::size_t k = 0; k < n; ++k) {
        const std::string word = lowercase(pretokens[k].text);
        if (word != "seconde" && word != "secondes") continue;
        if (inRun(k)) continue;
        const bool afterCount = k > 0 && !pretokens[k].prefix.empty() && !inRun(k - 1) && isCount(pretokens[k - 1].text);
        // "les secondes et troisièmes places": ranks joined, the noun after them.
        const bool ranksJoined = k + 2 < n && (lowercase(pretokens[k + 1].text) == "et" || lowercase(pretokens[k + 1].text) == "ou") &&
                                 parse(pretokens[k + 2].text);
        const bool noNoun = (word == "secondes" && (k + 1 == n || (endsTheNoun(pretokens[k + 1].text) && !ranksJoined))) ||
                            beforeArc(pretokens, k + 1);
        if (!afterCount && !noNoun) continue;
        // The adjective and its noun are read whole, which keeps all three words.
        if (afterCount && word == "seconde" && k + 1 < n && lowercase(pretokens[k - 1].text) == "une" &&
            isAdjectiveAfterOne(pretokens[k + 1].text)) {
            if (!inRun(k - 1) && !inRun(k + 1)) runs.push_back({k - 1, k + 2});
            continue;
        }
        if (k > 0 && !inRun(k - 1)) {
            runs.push_back({k - 1, k + 1});
        } else if (k == 0 && k + 1 < n && !inRun(k + 1)) {
            runs.push_back({k, k + 2});
        }
    }
    if (runs.size() != before) {
        std::sort(runs.begin(), runs.end(), [](const WholeRun& a, const WholeRun& b) { return a.begin < b.begin; });
    }
}

std::optional<std::string> reconstruct_cardinal(std::string_view text) {
    const bool dashed = text.find('-') != std::string_view::npos;
    if (dashed || text.find(' ') != std::string_view::npos) {
        std::string out;
        const auto add = [&out](std::string_view part) {
            if (part.empty()) return;
            if (!out.empty()) out += ' ';
            out += cardinalOf(part);
        };
        if (dashed) {
            std::size_t begin = 0;
            for (std::size_t at = text.find('-'); ; at = text.find('-', begin)) {
                add(text.substr(begin, at == std::string_view::npos ? std::string_view::npos : at - begin));
                if (at == std::string_view::npos) break;
                begin = at + 1;
            }
        } else {
            forEachWord(text, add);
        }
        if (!out.empty()) return out;
    }
    if (text.empty()) return std::nullopt;
    return std::string(cardinalOf(text));
}

std::optional<std::string> parse(std::string_view span) {
    return parse_lowered(span, lowercase(span));
}

std::optional<std::string> parse_lowered(std::string_view, std::string_view lowered) {
    const std::string_view text = trim(lowered);
    if (endsWith(text, siecle)) {
        const std::string_view head = text.substr(0, text.size() - siecle.size());
        const std::size_t ending = endsWith(head, ieme) ? ieme.size() : endsWith(head, plainIeme) ? plainIeme.size() : 0;
        if (ending == 0) return std::nullopt;
        const std::string_view part = before(head, ending);
        if (part.empty()) return std::nullopt;
        const std::optional<Int128> value = readStem(part);
        if (!value) return std::nullopt;
        const std::optional<std::string> numeral = tn::usual_roman_numeral(*value);
        if (!numeral) return std::nullopt;
        return *numeral + "\u1D49" + std::string(siecle);
    }
    struct Ending {
        std::string_view word;
        int alone;  // 0: read from the stem
        const char* suffix;
    };
    const Ending endings[] = {
        {"premiers", 1, "\u1D49\u02B3\u02E2"}, {"premier", 1, "\u1D49\u02B3"},
        {"premi\xC3\xA8res", 1, "\u02B3\u1D49\u02E2"}, {"premi\xC3\xA8re", 1, "\u02B3\u1D49"},
        {"seconds", 2, "\u1D48\u02E2"}, {"second", 2, "\u1D48"}, {"secondes", 2, "\u1D48\u1D49\u02E2"},
        {"seconde", 2, "\u1D48\u1D49"}, {iemes, 0, "\u1D49\u02E2"}, {ieme, 0, "\u1D49"},
        {plainIemes, 0, "\u1D49\u02E2"}, {plainIeme, 0, "\u1D49"},
    };
    for (const Ending& ending : endings) {
        if (text == ending.word && ending.alone) return std::to_string(ending.alone) + ending.suffix;
    }
    for (const Ending& ending : endings) {
        if (!endsWith(text, ending.word)) continue;
        const std::string_view part = before(text, ending.word.size());
        std::optional<Int128> value;
        if (ending.alone == 0) {
            value = readStem(part);
        } else if (part.empty()) {
            value = ending.alone;
        } else if (part == "premier" || part == "premi\xC3\xA8re") {
            value = 1;
        } else if (part == "second" || part == "seconde") {
            value = 2;
        } else {
            value = cardinal::words_to_number(part);
        }
        if (!value) return std::nullopt;
        return decimalString(*value) + ending.suffix;
    }
    return std::nullopt;
}

std::optional<std::string> parse_in_sentence(std::string_view span) {
    return parse_in_sentence_lowered(span, lowercase(span));
}

std::optional<std::string> parse_in_sentence_lowered(std::string_view span, std::string_view lowered) {
    // The scanner's windows have no white space at their ends.
    if (const std::optional<std::string_view> form = firstOrSecondEnding(span)) {
        if (!before(span, form->size()).empty()) return std::nullopt;
        // Said with no accent, the word is read as "première".
        if (*form == plainFirst || *form == plainFirsts) {
            return parse_lowered(span, *form == plainFirsts ? "premi\xC3\xA8res" : "premi\xC3\xA8re");
        }
    }
    return parse_lowered(span, lowered);
}

}  // namespace verbalith::itn::fr::ordinal
