#include "verbalith/core/number_runs.hpp"

#include <string>

#include "verbalith/core/text.hpp"

namespace verbalith {

namespace {

bool gluedByApostrophe(const std::vector<Pretoken>& pretokens, std::size_t k) {
    const bool before = k > 0 && pretokens[k].prefix.empty() && pretokens[k - 1].text == "'";
    const bool after = k + 1 < pretokens.size() && pretokens[k + 1].prefix.empty() && pretokens[k + 1].text == "'";
    return before || after;
}

}  // namespace

std::vector<WholeRun> find_number_runs(const std::vector<Pretoken>& pretokens, const itn::SpokenNumberRules& rules) {
    const std::size_t n = pretokens.size();
    std::vector<std::string> words(n);
    for (std::size_t k = 0; k < n; ++k) {
        if (!gluedByApostrophe(pretokens, k)) words[k] = lowercase(pretokens[k].text);
    }
    std::vector<WholeRun> runs;
    std::size_t begin = 0;
    bool open = false;
    for (std::size_t k = 0; k <= n; ++k) {
        bool member = false;
        if (k < n && !words[k].empty()) {
            const std::string_view previous = k > 0 ? std::string_view(words[k - 1]) : std::string_view();
            const std::string_view next = k + 1 < n ? std::string_view(words[k + 1]) : std::string_view();
            member = itn::belongs_to_number(rules, previous, words[k], next);
        }
        if (member && !open) {
            begin = k;
            open = true;
        } else if (!member && open) {
            runs.push_back({begin, k});
            open = false;
        }
    }
    return runs;
}

}  // namespace verbalith
