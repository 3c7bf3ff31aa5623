#include "verbalith/itn/fr/third_parties.hpp"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>

#include "verbalith/core/text.hpp"
#include "verbalith/itn/fr/cardinal.hpp"
#include "verbalith/itn/shared/number_runs.hpp"

namespace verbalith::itn::fr::third_parties {

void keep_third_parties(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    // Not "entre" ("entre un tiers et la moitié"), nor "de", which divides ("réduit d'un tiers").
    static constexpr std::string_view prepositions[] = {"par", "\xC3\xA0", "avec", "pour", "chez"};
    const auto isOne = [](std::span<const std::string_view> words, std::string_view word) {
        return std::find(words.begin(), words.end(), word) != words.end();
    };
    // "des voix", "du temps", "de la page", "d'un lot", "de 80": what is divided follows;
    // "de confiance" says what kind of party.
    const auto dividesWhole = [&isOne](const std::vector<Pretoken>& words, std::size_t at) {
        static constexpr std::string_view whole[] = {"la", "l", "l\xE2\x80\x99", "le", "les", "un", "une", "ce", "cet", "cette",
                                                     "ces", "mon", "ma", "mes", "son", "sa", "ses", "notre", "nos", "votre",
                                                     "vos", "leur", "leurs", "chaque", "tout", "toute", "tous", "toutes"};
        const std::string word = lowercase(words[at].text);
        if (word == "des" || word == "du") return true;
        if ((word != "de" && word != "d" && word != "d\xE2\x80\x99") || at + 1 == words.size()) return false;
        std::size_t next = at + 1;
        if (words[next].text == "'" && next + 1 < words.size()) ++next;
        const std::string after = lowercase(words[next].text);
        return isOne(whole, after) || (!after.empty() && after.front() >= '0' && after.front() <= '9') ||
               cardinal::number_rules().isNumberWord(after);
    };
    for (std::size_t k = 2; k < pretokens.size(); ++k) {
        // Asked of every word: the length first, before any lower-casing.
        if (pretokens[k].text.size() != 5 || !equalsIgnoringAsciiCase(pretokens[k].text, "tiers")) continue;
        if (!equalsIgnoringAsciiCase(pretokens[k - 1].text, "un") || pretokens[k].prefix.empty() || pretokens[k - 1].prefix.empty()) continue;
        if (!isOne(prepositions, lowercase(pretokens[k - 2].text))) continue;
        if (k + 1 < pretokens.size() && dividesWhole(pretokens, k + 1)) continue;
        // A longer number around it is read as it stands.
        const bool inNumber = std::any_of(runs.begin(), runs.end(), [k](const WholeRun& r) {
            return r.begin < k + 1 && r.end > k - 2 && !(r.begin == k - 1 && r.end == k);
        });
        if (!inNumber) claim_run(runs, k - 2, k + 1);
    }
}

}  // namespace verbalith::itn::fr::third_parties
