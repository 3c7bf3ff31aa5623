// The spoken numbers of a sentence as runs of whole pretokens, so the sentence
// scanner reads each number in one window and never cuts one in two. A language
// says which words belong to a number where they stand; a run is a maximal
// sequence of such words, cut where a second number begins when the language gives
// its reader. A pretoken glued to its neighbour by an apostrophe ("o'clock") is part
// of a longer word and belongs to no run.
//
// Pure functions; any thread.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "verbalith/core/sentence_scanner.hpp"
#include "verbalith/itn/shared/spoken_number_rules.hpp"

namespace verbalith {

// Each word is tested with its lower-cased neighbours; a neighbour that is not a whole
// word (or none) is the empty text.
std::vector<WholeRun> find_number_runs(const std::vector<Pretoken>& pretokens, const itn::SpokenNumberRules& rules);

// Makes pretokens [begin, end) one run of their own: the runs it overlaps keep only
// their parts outside it. The runs stay in order.
void claim_run(std::vector<WholeRun>& runs, std::size_t begin, std::size_t end);

// Whether pretoken k lies inside one of the runs.
inline bool in_any_run(const std::vector<WholeRun>& runs, std::size_t k) {
    return std::any_of(runs.begin(), runs.end(), [k](const WholeRun& r) { return k >= r.begin && k < r.end; });
}

// Adds each run `find` offers by calling keep(begin, end) that overlaps none of the runs
// there before, then puts the runs back in order.
template <typename Find>
void add_kept_runs(std::vector<WholeRun>& runs, Find find) {
    const std::size_t before = runs.size();
    find([&](std::size_t begin, std::size_t end) {
        const bool free = std::none_of(runs.begin(), runs.begin() + static_cast<std::ptrdiff_t>(before),
                                       [&](const WholeRun& r) { return begin < r.end && r.begin < end; });
        if (free) runs.push_back({begin, end});
    });
    if (runs.size() != before)
        std::sort(runs.begin(), runs.end(), [](const WholeRun& a, const WholeRun& b) { return a.begin < b.begin; });
}

}  // namespace verbalith
