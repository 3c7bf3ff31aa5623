#include "verbalith/itn/fr/ranks_before_names.hpp"

#include <algorithm>
#include <string>

#include "verbalith/core/text.hpp"
#include "verbalith/itn/fr/cardinal.hpp"
#include "verbalith/itn/fr/ordinal.hpp"
#include "verbalith/itn/fr/punctuation.hpp"
#include "verbalith/itn/shared/number_runs.hpp"

namespace verbalith::itn::fr::punctuation {

void free_ranks_before_names(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    const std::size_t n = pretokens.size();
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const WholeRun run = runs[r];
        // The run that keeps a name after the word before it: two words, a word after them.
        if (run.end - run.begin != 2 || run.end >= n || in_any_run(runs, run.end)) continue;
        const std::string name = lowercase(pretokens[run.begin + 1].text);
        if (!std::any_of(PUNCTUATION().begin(), PUNCTUATION().end(), [&name](const auto& entry) {
                return entry.first.starts_with(name) && (entry.first.size() == name.size() || entry.first[name.size()] == ' ');
            })) {
            continue;
        }
        const std::string& after = pretokens[run.end].text;
        if ((after.front() >= '0' && after.front() <= '9') || cardinal::number_rules().isNumberWord(lowercase(after))) continue;
        // A "second" form stays with the name: "une seconde" is also a second of time.
        const std::string rank = lowercase(pretokens[run.begin].text);
        if (rank.starts_with("second") || !ordinal::parse(rank)) continue;
        claim_run(runs, run.begin + 1, run.end + 1);
    }
}

}  // namespace verbalith::itn::fr::punctuation
