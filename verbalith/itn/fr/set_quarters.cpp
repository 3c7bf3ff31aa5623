#include "verbalith/itn/fr/set_quarters.hpp"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

#include "verbalith/core/text.hpp"
#include "verbalith/itn/fr/cardinal.hpp"
#include "verbalith/itn/shared/number_runs.hpp"

namespace verbalith::itn::fr::fraction {

void keep_set_quarters(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    static constexpr std::string_view nouns[] = {"ton", "tons", "heure", "heures", "tour", "tours", "finale", "finales",
                                                 "si\xC3\xA8" "cle", "si\xC3\xA8" "cles", "soupir", "soupirs"};
    const std::size_t n = pretokens.size();
    for (std::size_t k = 1; k + 1 < n; ++k) {
        // Asked of every word: the length first.
        const std::string& word = pretokens[k].text;
        if ((word.size() != 5 && word.size() != 6) || !equalsIgnoringAsciiCase(word.substr(0, 5), "quart") ||
            (word.size() == 6 && word[5] != 's')) {
            continue;
        }
        if (pretokens[k].prefix.empty() || pretokens[k + 1].prefix.empty()) continue;
        std::size_t next = k + 1;
        std::string joiner = lowercase(pretokens[next].text);
        std::string noun;
        if (joiner == "du" && next + 1 < n) {
            noun = lowercase(pretokens[next + 1].text);
            if (noun != "temps") continue;
            ++next;
        } else if (joiner.starts_with("d\xE2\x80\x99")) {
            noun = joiner.substr(4);  // "d’heure" is one word
        } else {
            if (joiner == "d" && next + 2 < n && pretokens[next + 1].text == "'") ++next;
            else if (joiner != "de") continue;
            if (++next >= n) continue;
            noun = lowercase(pretokens[next].text);
            if (std::find(std::begin(nouns), std::end(nouns), noun) == std::end(nouns)) continue;
        }
        if (joiner.starts_with("d\xE2\x80\x99") && std::find(std::begin(nouns), std::end(nouns), noun) == std::end(nouns)) continue;
        std::size_t first = cardinal::number_rules().isNumberWord(lowercase(pretokens[k - 1].text)) ? k - 1 : k;
        std::size_t end = next + 1;
        // A run that a word of the phrase begins or ends ("siècle plus tard") joins it whole.
        for (const WholeRun& run : runs) {
            if (run.begin < first && run.end > first) first = run.begin;
            if (run.begin < end && run.end > end) end = run.end;
        }
        claim_run(runs, first, end);
        k = next;
    }
}

}  // namespace verbalith::itn::fr::fraction
