#include "verbalith/itn/shared/replacement_fields.hpp"

#include <algorithm>

#include "verbalith/itn/shared/number_runs.hpp"

namespace verbalith::itn {

void keep_replacement_fields(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    for (std::size_t k = 0; k + 2 < pretokens.size(); ++k) {
        if (pretokens[k].text != "{" || pretokens[k + 2].text != "}") continue;
        if (!pretokens[k + 1].prefix.empty() || !pretokens[k + 2].prefix.empty() || pretokens[k + 1].text == "{") continue;
        // A run that holds a brace already reads the field with its neighbour ("{0} secondes").
        const bool held = std::any_of(runs.begin(), runs.end(), [k](const WholeRun& r) {
            return (r.begin <= k && r.end > k) || (r.begin <= k + 2 && r.end > k + 2);
        });
        if (!held) claim_run(runs, k, k + 3);
    }
}

}  // namespace verbalith::itn
