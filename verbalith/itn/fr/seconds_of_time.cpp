#include "verbalith/itn/fr/seconds_of_time.hpp"

#include <algorithm>
#include <iterator>
#include <string>

#include "verbalith/core/text.hpp"
#include "verbalith/itn/fr/ordinal.hpp"
#include "verbalith/itn/shared/number_runs.hpp"

namespace verbalith::itn::fr::ordinal {

bool is_capitals_name(std::string_view word) {
    return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

namespace {

// A count before the unit: a counting word, a printf conversion ("%d", "%.2f", "%s"),
// or a name in capitals that stands for a number ("N", "SECS", "TIMEOUT"); "par" and
// "chaque" take the unit too ("octets par seconde", "chaque seconde").
bool isCount(std::string_view word) {
    static constexpr std::string_view counting[] = {"en", "de", "des", "une", "quelques", "plusieurs", "par", "chaque"};
    // A printf count, or a replacement field's closing brace ("{0} secondes").
    // A unit over it: "mètre / seconde".
    if (word.starts_with('%') || word == "}" || word == "/" || is_capitals_name(word)) return true;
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

}  // namespace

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

}  // namespace verbalith::itn::fr::ordinal
