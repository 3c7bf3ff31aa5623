#include "verbalith/itn/fr/ordinal.hpp"

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include "verbalith/core/text.hpp"
#include "verbalith/itn/fr/cardinal.hpp"
#include "verbalith/itn/fr/seconds_of_time.hpp"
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
    return word.starts_with('%') || is_capitals_name(word) || cardinal::number_rules().isNumberWord(lowercase(word));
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
